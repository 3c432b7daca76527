// Rule stations and level events: the indicator and slow-down checks, the deer crossing, the traffic
// light's timetable, the health pick-up, the obstacle's 1.5-second rest, the trailer coupling, the
// railway gates and the checkpoint markers.
#include <gtest/gtest.h>

#include "engine/animation.h"
#include "game/stations/Checkpoint_Manager.h"
#include "game/stations/NewDrivingLevlsMange.h"
#include "game/stations/Props_Hit.h"
#include "game/stations/Traffic_Light_Mange.h"
#include "game/stations/Trailerattch.h"
#include "game/stations/health_mange.h"
#include "game/stations/train_manage.h"
#include "tests/game/level_fixture.h"

namespace ks::test {
namespace {

class StationTest : public LevelTest {
 protected:
  void SetUp() override {
    choice.level = 25;
    gm = &start();
    car = gm->Vehicle_Selected.get();
    car->set_tag("Player");
    controller(gm->Vehicle_Selected)->set_can_control(true);
  }
  Collider& car_body() const { return *car->get_component<Collider>(); }
  /// An obstacle with its collision shape, hit once by the player's car; returns the shape.
  BoxCollider& cone_hit_by_car() {
    GameObject& prop = eng.active_scene()->create("Cone");
    auto& shape = prop.add_component<BoxCollider>(Vec3(1.0f));
    Collision c;
    c.other = car;
    prop.add_component<Props_Hit>().on_collision_enter(c);
    return shape;
  }
  /// A station object built hidden, so its fields are set before it wakes.
  template <class T>
  T& station(const std::string& name, GameObject** out = nullptr) {
    GameObject& o = eng.active_scene()->create(name);
    o.set_active(false);
    o.add_component<BoxCollider>(Vec3(4.0f), Vec3(0.0f), true);
    if (out) *out = &o;
    return o.add_component<T>();
  }
  bool followed_shown() const { return is_shown(gm->Rule_Followd_img) && is_shown(gm->GREEN_BGIMG); }
  bool violation_shown() const { return is_shown(gm->Rule_Not_Followd_img) && is_shown(gm->RED_BGIMG); }
  void clear_banners() {
    for (const ObjRef* o : {&gm->Rule_Followd_img, &gm->Rule_Not_Followd_img, &gm->RED_BGIMG, &gm->GREEN_BGIMG})
      hide(*o);
  }

  Game_Manager* gm = nullptr;
  GameObject* car = nullptr;
};

// ---------------------------------------------------------------------- NewDrivingLevlsMange

TEST_F(StationTest, IndicatorStationWantsTheLeftIndicator) {
  struct Case {
    Indicator indicator;
    bool followed;
  };
  const Case cases[] = {
      {Indicator::Left, true}, {Indicator::Right, false}, {Indicator::All, false}, {Indicator::Off, false}};
  GameObject* o = nullptr;
  auto& s = station<NewDrivingLevlsMange>("LeftTurn", &o);
  s.IsLeftTurnLvl = true;
  o->set_active(true);
  int warnings = gm->WarningNum;
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.indicator));
    clear_banners();
    controller(gm->Vehicle_Selected)->indicator = c.indicator;
    s.on_trigger_enter(car_body());
    EXPECT_EQ(followed_shown(), c.followed);
    EXPECT_EQ(violation_shown(), !c.followed);
    if (c.followed) {
      EXPECT_EQ(message_of(gm->Rule_Followd_img), "All Good You Are Doing Well");
    } else {
      EXPECT_EQ(message_of(gm->Rule_Not_Followd_img), "Please Turn On Left Indicator");
      --warnings;
    }
    EXPECT_EQ(gm->WarningNum, warnings);
  }
}

TEST_F(StationTest, SlowDownStationAllowsSixtyKmh) {
  struct Case {
    float kmh;
    bool above;  // the lowest reading above kmh instead of the highest not above it
    bool followed;
  };
  GameObject* o = nullptr;
  auto& s = station<NewDrivingLevlsMange>("WalkThrough", &o);
  s.IsWalkThroughLvl = true;
  o->set_active(true);
  for (const Case c :
       {Case{0.0f, false, true}, Case{60.0f, false, true}, Case{60.0f, true, false}, Case{60.5f, false, false}}) {
    SCOPED_TRACE(testing::Message() << c.kmh << (c.above ? " and a hair" : ""));
    clear_banners();
    const int before = gm->WarningNum;
    set_speed(gm->Vehicle_Selected, c.kmh, c.above);
    s.on_trigger_enter(car_body());
    EXPECT_EQ(followed_shown(), c.followed);
    EXPECT_EQ(message_of(c.followed ? gm->Rule_Followd_img : gm->Rule_Not_Followd_img),
              c.followed ? "All Good You Are Doing Well" : "Please Stop Or Slow Down Vehicle");
    EXPECT_EQ(gm->WarningNum, before - (c.followed ? 0 : 1));
  }
}

TEST_F(StationTest, ThirdViolationFailsTheLevel) {
  GameObject* o = nullptr;
  auto& s = station<NewDrivingLevlsMange>("LeftTurn", &o);
  s.IsLeftTurnLvl = true;
  o->set_active(true);
  // The orbit camera behind the failed view serves as the sign of failure: it is off while the
  // level is still being played and switched on when the level fails.
  auto* orbit = gm->Rcc_camera->get_component<RotationAround_Gameobject>();
  // The same station is entered repeatedly with no exit or frame between, and each entry costs a
  // warning. The indicator is never set to Left here, so two entries leave the level running and
  // the third ends it.
  for (int i = 0; i < 2; ++i) s.on_trigger_enter(car_body());
  EXPECT_FALSE(orbit->enabled());
  s.on_trigger_enter(car_body());
  EXPECT_TRUE(orbit->enabled());
}

TEST_F(StationTest, DeerCrossingRunsOnceAndUnflaggedStationDoesNothing) {
  GameObject* o = nullptr;
  auto& deer_station = station<NewDrivingLevlsMange>("DeerCrossing", &o);
  deer_station.IsDeerRunningLvl = true;
  // The deer is a hidden child of the station, and the entry reveals it. The station then switches
  // off its own collider, which is what keeps a second pass from triggering the crossing again.
  GameObject& deer = eng.active_scene()->create("Deer", o);
  deer.set_active(false);
  o->set_active(true);
  deer_station.on_trigger_enter(car_body());
  EXPECT_TRUE(deer.active_self());
  EXPECT_FALSE(o->get_component<Collider>()->enabled());

  // With none of its kind flags set, a station has no rule to judge, so an entry by the player
  // must change neither the banners nor the warning count.
  GameObject* idle_obj = nullptr;
  auto& idle = station<NewDrivingLevlsMange>("Idle", &idle_obj);
  idle_obj->set_active(true);
  const int before = gm->WarningNum;
  idle.on_trigger_enter(car_body());
  EXPECT_FALSE(followed_shown());
  EXPECT_FALSE(violation_shown());
  EXPECT_EQ(gm->WarningNum, before);
}

TEST_F(StationTest, StationsIgnoreAnythingButThePlayer) {
  GameObject* o = nullptr;
  auto& s = station<NewDrivingLevlsMange>("LeftTurn", &o);
  s.IsLeftTurnLvl = true;
  o->set_active(true);
  // The indicator keeps its starting state, which ThirdViolationFailsTheLevel shows to be a
  // violation. An entry that was wrongly accepted would therefore cost a warning and be noticed
  // here.
  car->set_tag("Untagged");
  s.on_trigger_enter(car_body());
  EXPECT_EQ(gm->WarningNum, choice.warnings);
  EXPECT_FALSE(violation_shown());
}

TEST_F(StationTest, IndicatorStationReachedByDriving) {
  GameObject* o = nullptr;
  auto& s = station<NewDrivingLevlsMange>("LeftTurn", &o);
  s.IsLeftTurnLvl = true;
  o->set_position(Vec3(0.0f, 0.0f, 12.0f));
  o->set_active(true);
  car->set_position(Vec3(0.0f));
  controller(gm->Vehicle_Selected)->indicator = Indicator::Left;
  settle();
  // Here the physics must report the entry by itself. The station is centred 12 units ahead, and
  // 10 units a second for 2 seconds gives up to 20 units of travel, enough to reach it even with
  // some slowing.
  body(gm->Vehicle_Selected)->set_velocity(Vec3(0.0f, 0.0f, 10.0f));
  run(2.0f);
  EXPECT_TRUE(followed_shown());
  EXPECT_EQ(gm->WarningNum, choice.warnings);
}

// ------------------------------------------------------------------------ Traffic_Light_Mange

TEST_F(StationTest, TrafficLightTimetable) {
  struct Case {
    float at;  // seconds after the light was enabled
    const char* lamp;
    bool followed;
  };
  const Case cases[] = {{0.5f, "Red", true},     {3.9f, "Red", true},     {4.1f, "Yellow", false},
                        {5.9f, "Yellow", false}, {6.1f, "Green", false},  {9.9f, "Green", false},
                        {10.1f, "Red", true},    {14.2f, "Yellow", false}};
  GameObject* o = nullptr;
  auto& light = station<Traffic_Light_Mange>("TrafficLight", &o);
  GameObject& red = eng.active_scene()->create("Red", o);
  GameObject& yellow = eng.active_scene()->create("Yellow", o);
  GameObject& green = eng.active_scene()->create("Green", o);
  light.Red_Light = red;
  light.Yellow_Light = yellow;
  light.Green_Light = green;
  light.Redtxt = "You crossed on the light";
  light.Greentxt = "You waited for the light";
  o->set_active(true);
  float now = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    run(c.at - now);
    now = c.at;
    clear_banners();
    const std::string lamp = c.lamp;
    EXPECT_EQ(red.active_self(), lamp == "Red");
    EXPECT_EQ(yellow.active_self(), lamp == "Yellow");
    EXPECT_EQ(green.active_self(), lamp == "Green");
    EXPECT_EQ(light.Is_Red_Light, lamp == "Red");
    EXPECT_EQ(light.Is_Yellow_Light, lamp == "Yellow");
    EXPECT_EQ(light.Is_Green_Light, lamp == "Green");
    light.on_trigger_enter(car_body());
    EXPECT_EQ(followed_shown(), c.followed);
    EXPECT_EQ(violation_shown(), !c.followed);
    EXPECT_EQ(message_of(c.followed ? gm->Rule_Followd_img : gm->Rule_Not_Followd_img),
              c.followed ? light.Greentxt : light.Redtxt);
    EXPECT_EQ(gm->WarningNum, choice.warnings) << "a light costs no warning";
  }
}

TEST_F(StationTest, TrafficLightRestartsFromRedWhenShownAgainAndIsSilentBeforeItsCycle) {
  GameObject* o = nullptr;
  auto& light = station<Traffic_Light_Mange>("TrafficLight", &o);
  light.on_trigger_enter(car_body());  // never enabled: no phase yet
  EXPECT_FALSE(followed_shown());
  EXPECT_FALSE(violation_shown());
  o->set_active(true);
  run(5.0f);
  EXPECT_TRUE(light.Is_Yellow_Light);
  o->set_active(false);
  o->set_active(true);
  EXPECT_TRUE(light.Is_Red_Light);
  // The first cycle was 5 seconds old when the light was hidden. Had it kept going, it would have
  // turned green 1 second after the light was shown again, so red at 3.9 seconds proves a new
  // start.
  run(3.9f);
  EXPECT_TRUE(light.Is_Red_Light);  // the old cycle ended with the hiding
  run(0.2f);
  EXPECT_TRUE(light.Is_Yellow_Light);
}

TEST_F(StationTest, TrafficLightSwitchedOffHoldsItsLampsAndRestartsFromRedWhenSwitchedOn) {
  GameObject* o = nullptr;
  auto& light = station<Traffic_Light_Mange>("TrafficLight", &o);
  o->set_active(true);
  run(1.0f);
  light.set_enabled(false);  // the component alone: its object stays shown
  // The light was switched off at 1 second, so a cycle still running would now stand at 7 seconds,
  // in its green phase.
  run(6.0f);                 // past the yellow and green of the cycle it had begun
  EXPECT_TRUE(light.Is_Red_Light) << "a switched-off light has no cycle";
  light.set_enabled(true);
  EXPECT_TRUE(light.Is_Red_Light);
  // A cycle merely paused at 1 second would turn yellow after 3 more seconds. Red at 3.9 and
  // yellow at 4.1 show that switching on begins the full timetable again.
  run(3.9f);
  EXPECT_TRUE(light.Is_Red_Light) << "only one cycle runs, the one started now";
  run(0.2f);
  EXPECT_TRUE(light.Is_Yellow_Light);
  run(2.0f);
  EXPECT_TRUE(light.Is_Green_Light);
}

// ------------------------------------------------------------------ health pick-up, obstacle

TEST_F(StationTest, HealthPickUpAddsOneAndGoes) {
  GameObject& pickup = eng.active_scene()->create("Pickup");
  GameObject* v1 = nullptr;
  GameObject* v2 = nullptr;
  auto& first = station<health_mange>("HealthVolume1", &v1);
  auto& second = station<health_mange>("HealthVolume2", &v2);
  // Both volumes hang under one pick-up object. Collecting through either hides that parent, so
  // one pick-up cannot give its point twice.
  v1->set_parent(&pickup);
  v2->set_parent(&pickup);
  v1->set_active(true);
  v2->set_active(true);
  const int health = gm->selected_collision()->Vehicle_Health;
  first.on_trigger_enter(car_body());
  EXPECT_EQ(gm->selected_collision()->Vehicle_Health, health + 1);
  // The counter is expected with a literal zero in front: a new health of 4 reads as 04.
  EXPECT_EQ(text_of(gm->HealthTxt), "0" + std::to_string(health + 1));
  EXPECT_TRUE(is_shown(gm->GREEN_BGIMG));
  EXPECT_FALSE(pickup.active_self());
  frame();
  // The second volume went with its parent: it is no longer in the world to fire.
  EXPECT_FALSE(v2->get_component<Collider>()->in_world());
  run(4.1f);
  EXPECT_FALSE(is_shown(gm->GREEN_BGIMG));
  (void)second;
}

TEST_F(StationTest, ObstacleCostsAtMostOnePointPerOneAndAHalfSeconds) {
  // Creates the audio service, without which no alarm could be recorded below. The next obstacle
  // test leaves it out on purpose.
  sounds();
  const int health = gm->selected_collision()->Vehicle_Health;
  auto& shape = cone_hit_by_car();
  auto& hit = *shape.object().get_component<Props_Hit>();
  EXPECT_EQ(gm->selected_collision()->Vehicle_Health, health - 1);
  EXPECT_TRUE(is_shown(gm->RED_BGIMG));
  EXPECT_FALSE(shape.enabled());
  EXPECT_EQ(count_logged("vibrate"), 1);
  EXPECT_EQ(impacts->played(), (std::vector<std::string>{"alarm"}));
  // The hit disables the obstacle's own shape, so contacts during the rest cannot cost more
  // health. The checks at 1.4 and 1.6 seconds enclose its return at 1.5.
  run(1.4f);
  EXPECT_FALSE(shape.enabled());
  run(0.2f);
  EXPECT_TRUE(shape.enabled());

  Collision other;
  GameObject& stranger = eng.active_scene()->create("Stranger");
  other.other = &stranger;
  hit.on_collision_enter(other);
  EXPECT_EQ(gm->selected_collision()->Vehicle_Health, health - 1);
  EXPECT_TRUE(shape.enabled());
}

TEST_F(StationTest, ObstacleWithoutTheAudioServiceStillCostsHealth) {
  ASSERT_EQ(SoundsManager::instance, nullptr);
  const int health = gm->selected_collision()->Vehicle_Health;
  auto& shape = cone_hit_by_car();
  EXPECT_EQ(gm->selected_collision()->Vehicle_Health, health - 1);
  EXPECT_TRUE(is_shown(gm->RED_BGIMG));
  EXPECT_FALSE(shape.enabled());
  EXPECT_EQ(count_logged("vibrate"), 1);
  run(1.6f);
  EXPECT_TRUE(shape.enabled());
  // Together with the previous run this makes 4.2 seconds since the hit, so the tint outlasts the
  // shape's rest and has a delay of its own.
  run(2.6f);
  EXPECT_FALSE(is_shown(gm->RED_BGIMG)) << "the tint goes 4 s later";
}

// ------------------------------------------------------------------------------ Trailerattch

TEST_F(StationTest, TrailerCouplingSwapsTheJeepForTwoAndAHalfSeconds) {
  GameObject& jeep = *gm->Vehicle_Jeep_Lvl5.get();
  // The component sits on the jeep that the coupling hides. Its delayed call must therefore still
  // fire while its own object is inactive, otherwise the jeep would never come back.
  auto& t = jeep.add_component<Trailerattch>();
  Scene& s = *eng.active_scene();
  t.Jeep_Lvl5 = jeep;
  t.Trailer_Lvl5 = &hidden(s, "Trailer");
  t.Awrws_Pick = &s.create("PickMarker");
  t.Awrwa_Drop = &hidden(s, "DropMarker");
  t.Cut_Scene_Jeep_Lvl5 = &hidden(s, "CouplingScene");
  Collider& coupling = volume("trailer", Vec3(30.0f, 0.0f, 0.0f));
  t.colider_trailer = coupling.object();
  // The hitch is the coupling's first child and marks where the jeep is placed: 5 units behind a
  // volume at z = 0, giving (30, 0, -5).
  GameObject& hitch = s.create("Hitch", &coupling.object());
  hitch.set_local_position(Vec3(0.0f, 0.0f, -5.0f));

  t.on_trigger_enter(coupling);
  EXPECT_EQ(jeep.position(), hitch.position());
  EXPECT_TRUE(is_shown(t.Trailer_Lvl5));
  EXPECT_TRUE(is_shown(t.Awrwa_Drop));
  EXPECT_FALSE(is_shown(t.Awrws_Pick));
  EXPECT_FALSE(jeep.active_self());
  EXPECT_TRUE(is_shown(t.Cut_Scene_Jeep_Lvl5));
  run(1.0f);
  // The first entry is due to finish at 2.5 seconds and this one would be due at 3.5. The jeep is
  // still hidden at 2.4 and back at 2.6, so the second entry does not postpone the first.
  t.on_trigger_enter(coupling);  // a second entry: its call is cancelled by the first
  run(1.4f);
  EXPECT_FALSE(jeep.active_self());
  run(0.2f);
  EXPECT_TRUE(jeep.active_self());
  FollowCamera* cam = gm->chase_camera();
  EXPECT_FLOAT_EQ(cam->distance, 15.0f);
  EXPECT_FLOAT_EQ(cam->height, 3.0f);
  EXPECT_FALSE(is_shown(t.Cut_Scene_Jeep_Lvl5));
  EXPECT_FALSE(coupling.object().active_self());
  // A distance other than 15 acts as a probe. A surviving second call would fire at 3.5 seconds
  // and set 15 again; the run below goes on to 4.1.
  cam->distance = 6.0f;
  run(1.5f);
  EXPECT_FLOAT_EQ(cam->distance, 6.0f) << "the second pending call should have been cancelled";
  EXPECT_FALSE(t.is_invoking("Jeep_Lvl5fun"));
}

TEST_F(StationTest, TrailerCouplingIgnoresOtherVolumes) {
  auto& t = car->add_component<Trailerattch>();
  t.Trailer_Lvl5 = &hidden(*eng.active_scene(), "Trailer");
  Collider& v = volume("Finish");
  t.on_trigger_enter(v);
  EXPECT_FALSE(is_shown(t.Trailer_Lvl5));
  EXPECT_FALSE(t.is_invoking("Jeep_Lvl5fun"));
}

// ------------------------------------------------------------------------------ train_manage

TEST_F(StationTest, GatesOpenAndCloseByTheirBooleans) {
  GameObject& crossing = eng.active_scene()->create("Crossing");
  auto& gate1 = eng.active_scene()->create("Gate1", &crossing).add_component<Animator>();
  auto& gate2 = eng.active_scene()->create("Gate2", &crossing).add_component<Animator>();
  auto& t = crossing.add_component<train_manage>();
  t.GATEanimator1 = gate1;
  t.GATEanimator2 = gate2;
  // Operations are called by name. Opening sets the ON boolean of one gate's Animator and closing
  // clears it; the other gate is checked to show that they move independently.
  ASSERT_TRUE(t.call_op("Gate1_opn"));
  EXPECT_TRUE(gate1.get_bool("ON"));
  EXPECT_FALSE(gate2.get_bool("ON"));
  ASSERT_TRUE(t.call_op("Gate2_opn"));
  EXPECT_TRUE(gate2.get_bool("ON"));
  ASSERT_TRUE(t.call_op("Gate1_CLOSE"));
  EXPECT_FALSE(gate1.get_bool("ON"));
  ASSERT_TRUE(t.call_op("Gate2_CLOSE"));
  EXPECT_FALSE(gate2.get_bool("ON"));
}

// ------------------------------------------------------------------------- named operations

TEST_F(StationTest, OperationsAnswerToTheirNames) {
  Scene& s = *eng.active_scene();
  GameObject& holder = hidden(s, "Stations");
  struct Case {
    Component* component;
    std::vector<std::string> ops;
  };
  const Case cases[] = {
      {&holder.add_component<NewDrivingLevlsMange>(), {"RuleFollowdFun", "RuleNotFollowdFun"}},
      {&holder.add_component<Traffic_Light_Mange>(), {"delay_lights"}},
      {&holder.add_component<Props_Hit>(), {"delay_collider"}},
      {&holder.add_component<Trailerattch>(), {"Jeep_Lvl5fun"}},
      {&holder.add_component<train_manage>(), {"Gate1_opn", "Gate1_CLOSE", "Gate2_opn", "Gate2_CLOSE"}},
      {&holder.add_component<Checkpoint_Manager>(), {"GotoNextCk"}},
  };
  for (const Case& c : cases)
    for (const std::string& op : c.ops)
      EXPECT_NE(c.component->find_op(op), nullptr) << c.component->type_name() << "." << op;

  // The banner operations take their message.
  auto* judge = holder.get_component<NewDrivingLevlsMange>();
  ASSERT_TRUE(judge->call_op("RuleFollowdFun", std::string("Well kept")));
  EXPECT_TRUE(followed_shown());
  EXPECT_EQ(message_of(gm->Rule_Followd_img), "Well kept");
  const int before = gm->WarningNum;
  ASSERT_TRUE(judge->call_op("RuleNotFollowdFun", std::string("Not kept")));
  EXPECT_TRUE(violation_shown());
  EXPECT_FALSE(followed_shown());
  EXPECT_EQ(message_of(gm->Rule_Not_Followd_img), "Not kept");
  EXPECT_EQ(gm->WarningNum, before - 1);
}

// ------------------------------------------------------------------------ Checkpoint_Manager

class CheckpointTest : public LevelTest {
 protected:
  // The level number and the routes are in place before the object is shown, since the manager
  // picks its route on waking. Main_Menu::levelNum is shared by all managers, so each call changes
  // it for later ones too.
  Checkpoint_Manager& make(int children_of_level1, int level) {
    Main_Menu::levelNum = level;
    Scene& s = *eng.active_scene();
    GameObject& o = s.create("Checkpoints");
    o.set_active(false);
    auto& cm = o.add_component<Checkpoint_Manager>();
    for (int l = 0; l < 3; ++l) {
      GameObject& parent = s.create("Route" + std::to_string(l));
      // Only route 1 gets the requested number of markers; the others have 2. With 3 requested, a
      // count of 3 proves that the manager picked the route by index.
      const int n = l == 1 ? children_of_level1 : 2;
      for (int i = 0; i < n; ++i) s.create("Ck" + std::to_string(i), &parent);
      cm.CheckPoint_Parent.emplace_back(parent);
    }
    o.set_active(true);
    return cm;
  }
  static std::vector<bool> shown_marks(const Checkpoint_Manager& cm) {
    std::vector<bool> v;
    for (const ObjRef& c : cm.CkPointChilds) v.push_back(c->active_self());
    return v;
  }
};

TEST_F(CheckpointTest, MarkersAdvanceAndTheLastStays) {
  start();
  // Time is stopped first so that the check below can see the manager's creation set it running
  // again.
  eng.set_time_scale(0.0f);
  Checkpoint_Manager& cm = make(3, 1);
  EXPECT_FLOAT_EQ(eng.time().scale, 1.0f) << "creation sets time running";
  EXPECT_EQ(Checkpoint_Manager::instPath, &cm);
  EXPECT_EQ(cm.levelNo, 1);
  EXPECT_EQ(cm.CkChildNo, 3);
  EXPECT_EQ(shown_marks(cm), (std::vector<bool>{true, false, false}));
  cm.GotoNextCk();
  EXPECT_EQ(shown_marks(cm), (std::vector<bool>{false, true, false}));
  cm.GotoNextCk();
  // Two calls already reach the last of three markers, index 2. The further calls must neither
  // hide it nor move temp past the end.
  cm.GotoNextCk();
  cm.GotoNextCk();
  EXPECT_EQ(shown_marks(cm), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(cm.temp, 2);
  // A second manager does not take the shared reference.
  Checkpoint_Manager& later = make(1, 1);
  EXPECT_EQ(Checkpoint_Manager::instPath, &cm);
  (void)later;
}

TEST_F(CheckpointTest, EmptyRouteAndUnknownLevelShowNothing) {
  start();
  Checkpoint_Manager& empty = make(0, 1);
  EXPECT_EQ(empty.CkChildNo, 0);
  // A route with no markers has no last index to stop at, so advancing has to leave temp at 0 and
  // touch no child.
  empty.GotoNextCk();
  EXPECT_EQ(empty.temp, 0);
  // Three routes exist, so 7 lies outside the valid indexes 0 to 2. The manager logs this and
  // keeps an empty marker list, and a later advance must cope with that list.
  Checkpoint_Manager& unknown = make(2, 7);
  EXPECT_EQ(unknown.CkChildNo, 0);
  EXPECT_TRUE(logged("no entry 7 in CheckPoint_Parent"));
  unknown.GotoNextCk();
}

}  // namespace
}  // namespace ks::test
