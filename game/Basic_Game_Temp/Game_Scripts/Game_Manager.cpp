#include "game/Basic_Game_Temp/Game_Scripts/Game_Manager.h"

#include <nlohmann/json.hpp>

#include "engine/audio_backend.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/prefs_store.h"
#include "game/Basic_Game_Temp/Game_Scripts/Main_Menu.h"
#include "game/Basic_Game_Temp/Game_Scripts/RotationAround_Gameobject.h"
#include "game/Basic_Game_Temp/Game_Scripts/SoundsManager.h"
#include "game/Basic_Game_Temp/Game_Scripts/Vehicle_collision.h"
#include "game/saved_state/level_blocks.h"
#include "game/saved_state/saved_keys.h"
#include "game/services/adscalling.h"
#include "platform/ad_gateway.h"
#include "platform/analytics_log.h"
#include "vehicle/follow_camera.h"
#include "vehicle/vehicle_controller.h"

namespace ks {
namespace {

// Passed to entry_or_log together with the array's name, so that a log line about a bad index
// points to this class.
constexpr std::string_view kOwner = "Game_Manager";

// The walking character's children are fixed by the scene: the first child of the first child is
// hidden when the player leaves the car at the finish, the first child of the second child when
// the celebration starts.
GameObject* grandchild(const ObjRef& root, size_t child, size_t grand) {
  // An empty root or a null child ends the walk with nullptr, so callers must test the result.
  GameObject* r = root.get();
  GameObject* c = r ? r->child(child) : nullptr;
  return c ? c->child(grand) : nullptr;
}

// If either object is missing nothing moves, so a car or walker without a start point stays where
// the scene put it.
void place_like(GameObject* who, const GameObject* where) {
  if (who && where) {
    who->set_position(where->position());
    who->set_rotation(where->rotation());
  }
}

void set_text(const Ref<Text>& t, std::string s) {
  if (Text* text = t.get()) text->set_text(std::move(s));
}

}  // namespace

// Binds the operation names to the methods; renaming one here cuts off whatever calls it by that
// text. Methods that return a Sequence are handed to start_sequence, the others are called
// directly. The lambdas hold this, so they are valid only as long as the component is.
Game_Manager::Game_Manager() {
  register_op("SkitpCut_SceneWithout", [this] { SkitpCut_SceneWithout(); });
  register_op_object("SkitpCut_Scene2", [this](GameObject* o) { SkitpCut_Scene2(o); });
  register_op("Skip", [this] { Skip(); });
  register_op_object("SkitpCut_Scene", [this](GameObject* o) { SkitpCut_Scene(o); });
  register_op("Reward1", [this] { Reward1(); });
  register_op("EnterVehicleFun", [this] { EnterVehicleFun(); });
  register_op("ExitVehicleFun", [this] { ExitVehicleFun(); });
  register_op("FinishExitVehicleFun", [this] { FinishExitVehicleFun(); });
  register_op("SeatBletMnage", [this] { SeatBletMnage(); });
  register_op("HeadLights_Mange_ON", [this] { HeadLights_Mange_ON(); });
  register_op("HeadLights_Mange_off", [this] { HeadLights_Mange_off(); });
  register_op("Play_Car_Horngp", [this] { Play_Car_Horngp(); });
  register_op("Rule_Imges_OFF", [this] { Rule_Imges_OFF(); });
  register_op("RULEIMGS", [this] { start_sequence(RULEIMGS()); });
  register_op("WarningFunMange", [this] { WarningFunMange(); });
  register_op("HealthShow", [this] { HealthShow(); });
  register_op("Health_Add", [this] { Health_Add(); });
  register_op("Complete_Fun", [this] { Complete_Fun(); });
  register_op("Update_Game_Points", [this] { Update_Game_Points(); });
  register_op("Next_Level_Complete_Fun", [this] { Next_Level_Complete_Fun(); });
  register_op("delay_completefriest", [this] { start_sequence(delay_completefriest()); });
  register_op("Faild_Fun", [this] { Faild_Fun(); });
  register_op("delayfailed", [this] { start_sequence(delayfailed()); });
  register_op("Paused_Fun", [this] { Paused_Fun(); });
  register_op_text("GP_Buttons_Fun", [this](const std::string& b) { GP_Buttons_Fun(b); });
  register_op("Win_Interstital", [this] { Win_Interstital(); });
  register_op("Pause_Interstital", [this] { Pause_Interstital(); });
  register_op("Failed_Interstital", [this] { Failed_Interstital(); });
  register_op("Next_Interstital", [this] { Next_Interstital(); });
  register_op("Ad_show", [this] { start_sequence(Ad_show()); });
  register_op("ShowReward_Control", [this] { ShowReward_Control(); });
  register_op("Control_Change_GP", [this] { Control_Change_GP(); });
  register_op("ShowRewdInter_Nos", [this] { ShowRewdInter_Nos(); });
  register_op("ShowRewdInter_Nos_Givn", [this] { ShowRewdInter_Nos_Givn(); });
  register_op("nosbool", [this] { nosbool(); });
  register_op("Ad_Fun", [this] { Ad_Fun(); });
  register_op("Ad", [this] { start_sequence(Ad()); });
}

// Clears the pointer only if it is still this one: a controller created before this one is
// destroyed has already put itself there and must not be wiped out.
Game_Manager::~Game_Manager() {
  if (_Instance == this) _Instance = nullptr;
}

// Without a saved store the answer is 0, so every flag tested against 1 reads as not set.
int32_t Game_Manager::saved_int(std::string_view key) {
  if (!engine().has_prefs()) return 0;
  return engine().prefs().get_int(key);
}

// The order of the tests decides when several flags are set: with Day and ParkingMode both 1 the
// result is Game_Play_DayE. The views point at string literals, so they never dangle.
std::string_view Game_Manager::environment_scene() {
  if (saved_int(saved_keys::Day) == 1) return "Game_Play_DayE";
  if (saved_int(saved_keys::Night) == 1) return "Game_Play_NightE";
  if (saved_int(saved_keys::ParkingMode) == 1) return "Game_Play_Parking";
  return {};
}

// Looked up afresh on each call because Vehicle_Selected can be re-pointed during the level; a
// stored pointer could belong to the previous car.
Vehicle_collision* Game_Manager::selected_collision() const {
  GameObject* car = Vehicle_Selected.get();
  return car ? car->get_component<Vehicle_collision>() : nullptr;
}

VehicleController* Game_Manager::selected_controller() const {
  GameObject* car = Vehicle_Selected.get();
  return car ? car->get_component<VehicleController>() : nullptr;
}

FollowCamera* Game_Manager::chase_camera() const {
  GameObject* cam = Rcc_camera.get();
  return cam ? cam->get_component<FollowCamera>() : nullptr;
}

// Three values are in use here: 0.01 for driving, 10 for a parked car and 15 after a failure. A
// car without a Rigidbody is left alone.
void Game_Manager::set_car_drag(float drag) {
  GameObject* car = Vehicle_Selected.get();
  if (!car) return;
  if (auto* rb = car->get_component<Rigidbody>()) rb->set_drag(drag);
}

void Game_Manager::dump(nlohmann::json& entry) const {
  entry["Level_Number"] = Level_Number;
  entry["Vehicle_Number"] = Vehicle_Number;
  entry["IsParkingMode"] = IsParkingMode;
  entry["CutScneEnded"] = CutScneEnded;
  entry["WarningNum"] = WarningNum;
  entry["Controler_GP"] = Controler_GP;
  entry["Is_Boast"] = Is_Boast;
}

// ------------------------------------------------------------------------------ set-up and start

void Game_Manager::on_created() {
  engine().set_time_scale(1.0f);
  _Instance = this;

  // The audio service exists only when the level was entered from the classic menu; a scene opened
  // on its own keeps its own level and vehicle numbers.
  if (SoundsManager* sm = SoundsManager::instance) {
    UseMainMEnulvls = true;
    if (AudioSource* music = sm->BG_Musics.get()) music->volume = 0.0f;
  }
  if (UseMainMEnulvls || plays_menu_choice) {
    Level_Number = Main_Menu::levelNum;
    Vehicle_Number = Main_Menu::Vehicle_no;
  }
  if (Level_Number >= 0 && size_t(Level_Number) < level_warnings.size() && level_warnings[size_t(Level_Number)] > 0)
    WarningNum = level_warnings[size_t(Level_Number)];

  for (const ObjRef& l : Levels) hide(l);
  for (const ObjRef& v : Vehicles_GP) hide(v);
  for (const Ref<CutscenePlayer>& c : All_Level_Cutscenes)
    if (CutscenePlayer* p = c.get()) p->object().set_active(false);

  ControlSettings::use_platform_default(engine().platform());

  if (Level_Number == 8) {
    Vehicle_Selected = Vehicle_Ambulance_Lvl9;
  } else if (Level_Number == 4) {
    Vehicle_Selected = Vehicle_Jeep_Lvl5;
  } else {
    const ObjRef* v = entry_or_log(Vehicles_GP, Vehicle_Number, kOwner, "Vehicles_GP");
    Vehicle_Selected = v ? *v : ObjRef{};
  }
  if (const ObjRef* sp = entry_or_log(Starting_point, Level_Number, kOwner, "Starting_point"))
    place_like(Vehicle_Selected.get(), sp->get());

  if (saved_int(saved_keys::ParkingMode) == 1) {
    IsParkingMode = true;
    if (!Vehicles_GP.empty() && Vehicles_GP[0])
      if (GameObject* garage = Vehicles_GP[0]->parent()) garage->set_active(false);
    hide(Nos_Button_AD);
    hide(Nos_Button_Use);
    if (Text* t = HealthTxt.get()) {
      if (GameObject* panel = t->object().parent()) panel->set_active(true);
      // The counter starts from the garage car's health, whichever car the level uses.
      const ObjRef* v = entry_or_log(Vehicles_GP, Vehicle_Number, kOwner, "Vehicles_GP");
      const Vehicle_collision* vc = (v && *v) ? (*v)->get_component<Vehicle_collision>() : nullptr;
      if (vc) t->set_text("0" + std::to_string(vc->Vehicle_Health));
    }
    if (Level_Number == 13) {
      if (ParticleSystem* p = Fireflies.get()) p->play();
      RenderSettings::current().skybox = Night_Skybox;
    } else if (Level_Number == 12) {
      if (ParticleSystem* p = SnowPrticles.get()) {
        p->object().set_active(true);
        p->play();
      }
      RenderSettings::current().skybox = Fog_Skybox;
    } else if (Level_Number == 11) {
      if (ParticleSystem* p = Rain_Particles.get()) p->object().set_active(true);
      RenderSettings::current().skybox = Rain_Skybox;
    }
  } else {
    IsParkingMode = false;
    hide(EnterVehicleBtn);
    if (Text* t = HealthTxt.get())
      if (GameObject* panel = t->object().parent()) panel->set_active(false);
    hide(ExitVehicleBtn);
    hide(ExitVehicleBtnFinish);
    if (const ObjRef* tp = entry_or_log(TPSStarting_point, Level_Number, kOwner, "TPSStarting_point"))
      place_like(TPS_PLAYER.get(), tp->get());
    show(Vehicle_Selected);
    if (level_blocks::opens_with_cutscene(Level_Number)) {
      if (const ObjRef* after = entry_or_log(LevelObAfterCutScne, Level_Number, kOwner, "LevelObAfterCutScne"))
        hide(*after);
      const Ref<CutscenePlayer>* cs = entry_or_log(All_Level_Cutscenes, Level_Number, kOwner, "All_Level_Cutscenes");
      Current_Cut_Scene = cs ? *cs : Ref<CutscenePlayer>{};
      if (CutscenePlayer* p = Current_Cut_Scene.get()) {
        const ObjectHandle me = object().handle();
        p->add_stopped_handler([me, this](CutscenePlayer& stopped) {
          if (me.get()) SkitpCut_Scene2(&stopped.object());
        });
        p->object().set_active(true);
      }
      hide(Rcc_convas);
      hide(Rcc_camera);
    } else {
      SkitpCut_SceneWithout();
    }
    if (saved_int(saved_keys::Night) == 1) {
      HeadLights_Mange_ON();
    } else {
      HeadLights_Mange_off();
    }
  }

  // Levels 9-19 start driving at once, in every mode; level 9 also has its cutscene, so both run and
  // the end of the cutscene takes the player to the walking phase after all.
  if (level_blocks::starts_driving_at_once(Level_Number)) {
    CutScneEnded = true;
    if (FollowCamera* follow = chase_camera()) follow->set_target(selected_controller());
    show(Train_GatesLvl3);
    hide(SeatBletNotDone);
    show(Rcc_convas);
    show(Rcc_camera);
    if (const ObjRef* after = entry_or_log(LevelObAfterCutScne, Level_Number, kOwner, "LevelObAfterCutScne"))
      show(*after);
  }
}

void Game_Manager::on_start() {
  engine().set_time_scale(1.0f);
  engine().never_sleep = true;
  // on_created hid every entry of Levels; only the one for this level comes back.
  if (const ObjRef* l = entry_or_log(Levels, Level_Number, kOwner, "Levels")) show(*l);
  audio::set_paused(false);
  if (AdGateway* ads = AdGateway::instance()) {
    // Starts from a clean slate, since banners shown by an earlier screen could still be up. Slots
    // 0, 1 and 3 are then filled by their switches; slot 2 is the rectangle that Ad_show puts up.
    ads->HideAllBanners();
    if (adscalling::switch_on(&adscalling::left_banner)) ads->ShowBanner(0);
    if (adscalling::switch_on(&adscalling::right_banner)) ads->ShowBanner(1);
    if (adscalling::switch_on(&adscalling::top_banner)) ads->ShowBanner(3);
  }
  AnalyticsLog::log_event("USER ENTERED IN GAMEPLAY");
}

// ------------------------------------------------------------------ end of the opening sequence

void Game_Manager::end_of_opening() {
  // Reached from the cutscene's stop, from the rewarded skip and from levels without a cutscene.
  // It only sets fixed states, so running it twice ends in the same result.
  CutScneEnded = true;
  // The target is set although the camera is hidden just below: EnterVehicleFun merely shows the
  // camera and gives it no target of its own.
  if (FollowCamera* follow = chase_camera()) follow->set_target(selected_controller());
  show(Train_GatesLvl3);
  hide(SeatBletNotDone);
  show(TPS_ALLOBJ);
  hide(Rcc_convas);
  hide(Rcc_camera);
  if (const ObjRef* after = entry_or_log(LevelObAfterCutScne, Level_Number, kOwner, "LevelObAfterCutScne"))
    show(*after);
}

void Game_Manager::SkitpCut_SceneWithout() { end_of_opening(); }

// Serves both the rewarded skip and the normal end of the cutscene. With no current cutscene it
// simply goes on to the walking phase.
void Game_Manager::Skip() {
  if (CutscenePlayer* p = Current_Cut_Scene.get()) p->object().set_active(false);
  end_of_opening();
}

void Game_Manager::SkitpCut_Scene2(GameObject* /*obj*/) {
  Skip();
  // The level is already in its walking phase by now, so nothing waits for the advert or depends
  // on its outcome.
  if (AdGateway* ads = AdGateway::instance(); ads && adscalling::switch_on(&adscalling::cutseen_end_interstital))
    ads->ShowInterstitialWithLoading();
  AnalyticsLog::log_event("USER CLICKED SKIP CUT SCENE BUTTON");
}

void Game_Manager::SkitpCut_Scene(GameObject* /*obj*/) {
  AnalyticsLog::log_event("USER CLICKED SKIP CUT SCENE BUTTON");
}

// The cutscene goes on until the advert grants its reward and calls Skip.
void Game_Manager::Reward1() { rewarded(&adscalling::cutseen_skip_rewarded, &Game_Manager::Skip); }

// ------------------------------------------------------------------------------- walking phase

void Game_Manager::place_walker_at_exit() {
  // Without a boarding volume place_like gets nullptr, and the character reappears where it was
  // last left.
  GameObject* tv = TriggerVehicle.get();
  place_like(TPS_PLAYER.get(), tv ? tv->child(0) : nullptr);
}

// The counterpart of ExitVehicleFun: whatever one shows, hides or sets, the other has to reverse,
// so extend them together.
void Game_Manager::EnterVehicleFun() {
  show(FadeImg);
  hide(EnterVehicleBtn);
  show(ExitVehicleBtn);
  hide(TPS_ALLOBJ);
  show(Rcc_camera);
  show(Rcc_convas);
  // Lifts the high drag that ExitVehicleFun puts on the parked car; left at 10, it would hold the
  // car back while driving.
  set_car_drag(0.01f);
  hide(TriggerVehicle);
  if (Vehicle_collision* vc = selected_collision()) show(vc->DriverObj);
  if (Level_Number == 33) show(TrafficLightCamera);
}

void Game_Manager::ExitVehicleFun() {
  show(FadeImg);
  // Moved before TPS_ALLOBJ is shown, so the character first appears at the exit point and not
  // where it boarded.
  place_walker_at_exit();
  show(TriggerVehicle);
  // A high drag keeps the empty car from rolling away.
  set_car_drag(10.0f);
  hide(ExitVehicleBtn);
  show(TPS_ALLOBJ);
  hide(Rcc_camera);
  hide(Rcc_convas);
  if (Vehicle_collision* vc = selected_collision()) hide(vc->DriverObj);
  if (Level_Number == 33) hide(TrafficLightCamera);
}

// Unlike ExitVehicleFun this offers no way back into the car: the boarding volume is not shown,
// and the sequence started here leads to Complete_Fun after two waits of 4 seconds.
void Game_Manager::FinishExitVehicleFun() {
  show(FadeImg);
  place_walker_at_exit();
  hide(ExitVehicleBtnFinish);
  if (GameObject* g = grandchild(TPS_ALLOBJ, 0, 0)) g->set_active(false);
  show(TPS_ALLOBJ);
  hide(Rcc_camera);
  if (Vehicle_collision* vc = selected_collision()) hide(vc->DriverObj);
  start_sequence(delay_completefriest());
  if (Level_Number == 33) hide(TrafficLightCamera);
}

// ------------------------------------------------------------------------------------ car aids

Sequence Game_Manager::seat_belt_notice() {
  co_await wait(3.0f);
  hide(SeatBletNotDone);
  hide(SeatBltDone);
}

// Gives the player control of the car, which Faild_Fun takes away again. Without the audio service
// only the music steps are skipped.
void Game_Manager::SeatBletMnage() {
  if (VehicleController* car = selected_controller()) car->set_can_control(true);
  hide(SeatBletNotDone);
  show(SeatBltDone);
  if (SoundsManager* sm = SoundsManager::instance) {
    sm->PlayGPMusic();
    if (AudioSource* music = sm->BG_Musics.get()) music->volume = 1.0f;
  }
  start_sequence(seat_belt_notice());
}

// HeadLightOff is shown while the lights are on and HeadLightOn while they are off, so exactly one
// of the two is meant to be visible.
void Game_Manager::HeadLights_Mange_ON() {
  for (const ObjRef& h : HeadLightsALL) show(h);
  hide(HeadLightOn);
  show(HeadLightOff);
}

void Game_Manager::HeadLights_Mange_off() {
  for (const ObjRef& h : HeadLightsALL) hide(h);
  show(HeadLightOn);
  hide(HeadLightOff);
}

void Game_Manager::Play_Car_Horngp() {
  if (SoundsManager* sm = SoundsManager::instance) sm->PlayHorn();
}

// ------------------------------------------------------------------ rule banner and warnings

void Game_Manager::show_rule_banner(bool followed) {
  // One flag drives all four objects, so the two banners cannot be up together. Nothing here takes
  // the banner down again; the caller starts Rule_Imges_OFF for that.
  set_shown(Rule_Followd_img, followed);
  set_shown(GREEN_BGIMG, followed);
  set_shown(Rule_Not_Followd_img, !followed);
  set_shown(RED_BGIMG, !followed);
}

void Game_Manager::set_rule_text(bool followed, std::string_view message) {
  // Independent of show_rule_banner: neither calls the other, so a caller has to pass the same
  // value of followed to both.
  GameObject* banner = (followed ? Rule_Followd_img : Rule_Not_Followd_img).get();
  GameObject* holder = banner ? banner->child(1) : nullptr;
  Text* text = holder ? holder->get_component<Text>() : nullptr;
  if (!text) {
    log_warning("Game_Manager: the {} banner has no Text on its second child", followed ? "followed" : "not-followed");
    return;
  }
  text->set_text(std::string(message));
}

void Game_Manager::Rule_Imges_OFF() { start_sequence(RULEIMGS()); }

Sequence Game_Manager::RULEIMGS() {
  co_await wait(4.0f);
  hide(Rule_Followd_img);
  hide(Rule_Not_Followd_img);
  hide(RED_BGIMG);
  hide(GREEN_BGIMG);
}

void Game_Manager::WarningFunMange() {
  // Starting from 3, the calls leave 2, 1 and 0, so the third one fails the level. Any further
  // call is also at or below 0 and reports a failure again.
  --WarningNum;
  if (WarningNum <= 0) Faild_Fun();
}

// -------------------------------------------------------------------------------------- health

void Game_Manager::show_health(int health) { set_text(HealthTxt, "0" + std::to_string(health)); }

void Game_Manager::HealthShow() {
  Vehicle_collision* vc = selected_collision();
  if (!vc) {
    log_warning("Game_Manager: HealthShow without a Vehicle_collision on the selected car; skipped");
    return;
  }
  // Despite its name the method first takes one point off, then shows the result: from 1 the
  // counter reads 00 and the level fails.
  --vc->Vehicle_Health;
  show_health(vc->Vehicle_Health);
  // Exactly 0: a car that starts at 0 goes negative and never fails.
  if (vc->Vehicle_Health == 0) Faild_Fun();
}

void Game_Manager::Health_Add() {
  Vehicle_collision* vc = selected_collision();
  if (!vc) {
    log_warning("Game_Manager: Health_Add without a Vehicle_collision on the selected car; skipped");
    return;
  }
  // There is no upper limit, and a point gained here does not call off a failure that HealthShow
  // has already started.
  ++vc->Vehicle_Health;
  show_health(vc->Vehicle_Health);
}

// ---------------------------------------------------------------------------------- completion

Sequence Game_Manager::delay_completefriest() {
  co_await wait(4.0f);
  if (GameObject* g = grandchild(TPS_ALLOBJ, 1, 0)) g->set_active(false);
  show(Rcc_camera);
  show(Before_Finish_Confiti);
  show(Before_Finishtxt);
  co_await wait(4.0f);
  hide(Before_Finish_Confiti);
  hide(Before_Finishtxt);
  Complete_Fun();
  hide(Rcc_camera);
  // Complete_Fun leaves the walking objects alone, so they are cleared here once the completed
  // panel is up.
  hide(TPS_ALLOBJ);
}

void Game_Manager::Complete_Fun() {
  // Done before the panel is shown, so that it opens with the new points and total already in its
  // texts.
  Update_Game_Points();
  show(Complete_Panel);
  show(Complete_Other_Obj);
  hide(Rcc_convas);
  hide(Rcc_camera);
  // With this flag set the completion still earns its points, but the Next button is removed and
  // the level counter is not raised.
  if (Main_Menu::IsFrom_Rewarded) {
    hide(Next_Button);
  } else {
    Next_Level_Complete_Fun();
  }
  Win_Interstital();
  start_sequence(Ad_show());
  AnalyticsLog::log_event("LEVEL COMPLETED FUNCTION CALLED");
}

void Game_Manager::Update_Game_Points() {
  const int32_t* points = entry_or_log(Total_Points, Level_Number, kOwner, "Total_Points");
  if (!points) return;
  set_text(points_text, std::to_string(*points));
  if (!engine().has_prefs()) {
    log_warning("Game_Manager: no saved store; the level's points are not kept");
    return;
  }
  PrefsStore& prefs = engine().prefs();
  prefs.set_int(saved_keys::Points, saved_keys::saturating_add(prefs.get_int(saved_keys::Points), *points));
  set_text(Total_Points_text, std::to_string(prefs.get_int(saved_keys::Points)));
}

void Game_Manager::Next_Level_Complete_Fun() {
  // Without a store the level still completes; only the unlock is not recorded.
  if (!engine().has_prefs()) return;
  saved_keys::raise_level_counter(engine().prefs(), Level_Number);
}

// ------------------------------------------------------------------------------------- failure

// No guard against a second report: each failure starts its own 6-second sequence.
void Game_Manager::Faild_Fun() {
  // Stronger than the 10 used for parking, because the car may still be moving fast when the level
  // fails.
  set_car_drag(15.0f);
  hide(Rcc_convas);
  hide(ExitVehicleBtn);
  if (GameObject* cam = Rcc_camera.get())
    if (auto* orbit = cam->get_component<RotationAround_Gameobject>()) {
      // The target is given before the component is enabled, so the orbit never runs without its
      // car.
      orbit->target = Vehicle_Selected;
      orbit->set_enabled(true);
    }
  if (VehicleController* car = selected_controller()) car->set_can_control(false);
  start_sequence(delayfailed());
}

Sequence Game_Manager::delayfailed() {
  co_await wait(6.0f);
  show(Failed_Panel);
  Failed_Interstital();
  start_sequence(Ad_show());
  // Not 0: the orbiting view of the car goes on, a hundred times slower.
  engine().set_time_scale(0.01f);
  hide(Rcc_camera);
}

// -------------------------------------------------------------------- pause and panel buttons

void Game_Manager::Paused_Fun() {
  // Play goes on for the half second that Ad_show waits. That sequence is what stops time, and it
  // does so even without an advert gateway.
  show(Pause_Panel);
  Pause_Interstital();
  start_sequence(Ad_show());
}

void Game_Manager::GP_Buttons_Fun(const std::string& BTN) {
  if (BTN == "Home") {
    interstitial_if(&adscalling::home_Button_interstital);
    if (VehicleController* car = selected_controller()) car->kill_engine();
    engine().load_scene("Main_Menu");
  } else if (BTN == "Restart") {
    interstitial_if(&adscalling::retry_Button_interstital);
    if (Scene* active = engine().active_scene()) engine().load_scene(active->build_index());
    if (const std::string_view env = environment_scene(); !env.empty()) engine().load_scene(env, LoadMode::Additive);
  } else if (BTN == "Resume") {
    engine().set_time_scale(1.0f);
    hide(Pause_Panel);
    interstitial_if(&adscalling::resume_Button_interstital);
    if (AdGateway* ads = AdGateway::instance()) ads->HideBanner(2);
  } else if (BTN == "Next") {
    if (VehicleController* car = selected_controller()) car->kill_engine();
    Main_Menu::IsNextLevel = true;
    engine().load_scene("Main_Menu");
  }
}

// ------------------------------------------------------------------------------------- adverts

void Game_Manager::interstitial_if(std::string adscalling::*sw) {
  // The argument is a pointer to a member, so each caller names the switch that governs its own
  // advert. With the switch off or no gateway nothing is shown, and no notice appears.
  AdGateway* ads = AdGateway::instance();
  if (ads && adscalling::switch_on(sw)) ads->ShowInterstitialWithLoading();
}

void Game_Manager::Win_Interstital() { interstitial_if(&adscalling::complete_panel_interstital); }
void Game_Manager::Pause_Interstital() { interstitial_if(&adscalling::pause_button_interstital); }
void Game_Manager::Failed_Interstital() { interstitial_if(&adscalling::failed_panel_interstital); }
void Game_Manager::Next_Interstital() { interstitial_if(&adscalling::next_Button_interstital); }

Sequence Game_Manager::Ad_show() {
  co_await wait(0.5f);
  // Fetched after the wait, so no gateway pointer is held while the sequence is suspended.
  AdGateway* ads = AdGateway::instance();
  if (ads && adscalling::switch_on(&adscalling::rectangular_banner)) ads->ShowBanner(2);
  engine().set_time_scale(0.0f);
}

// ---------------------------------------------------------------------------- rewarded actions

void Game_Manager::rewarded(std::string adscalling::*sw, void (Game_Manager::*reward)()) {
  AdGateway* ads = AdGateway::instance();
  if (!ads) return;
  if (!adscalling::switch_on(sw)) {
    start_sequence(Ad());
    return;
  }
  // The advert answers in a later frame: by then the level may have been left.
  ads->ShowRewarded(
      *this, [this, reward] { (this->*reward)(); }, [this] { Ad_Fun(); });
}

// Shares the gameplay_rewarded switch with ShowRewdInter_Nos, so turning that switch off closes
// both offers.
void Game_Manager::ShowReward_Control() { rewarded(&adscalling::gameplay_rewarded, &Game_Manager::Control_Change_GP); }

void Game_Manager::Control_Change_GP() {
  // Steps 0, 1, 2 and back to 0, since 2 + 1 reaches 3. A scene value that is too large, such as
  // 7, also returns to 0, while -5 becomes -4 and falls to the default case.
  Controler_GP = Controler_GP + 1 >= 3 ? 0 : Controler_GP + 1;
  switch (Controler_GP) {
    case 0: rcc_settingss.control_kind = ControlSettings::ControlKind::TouchButtons; break;
    case 1: rcc_settingss.control_kind = ControlSettings::ControlKind::SteeringWheel; break;
    case 2: rcc_settingss.control_kind = ControlSettings::ControlKind::Tilt; break;
    default: break;  // a negative scene value: the style stays as it is
  }
}

void Game_Manager::ShowRewdInter_Nos() {
  rewarded(&adscalling::gameplay_rewarded, &Game_Manager::ShowRewdInter_Nos_Givn);
}

void Game_Manager::ShowRewdInter_Nos_Givn() {
  // The reward only swaps the buttons; Is_Boast is not set until nosbool is called.
  hide(Nos_Button_AD);
  show(Nos_Button_Use);
}

void Game_Manager::nosbool() { Is_Boast = true; }

// A plain void entry to the Ad sequence, which the failure callback in rewarded and the registered
// operation can call directly.
void Game_Manager::Ad_Fun() { start_sequence(Ad()); }

Sequence Game_Manager::Ad() {
  show(Ad_Not_available);
  co_await wait(2.0f);
  hide(Ad_Not_available);
}

}  // namespace ks
