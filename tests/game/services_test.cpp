// The shared services the level session leans on: the advert switches, the audio service, the
// failed view's orbit camera, and the log lines of station volumes that lack their scene pieces.
#include <gtest/gtest.h>

#include "engine/animation.h"
#include "tests/game/level_fixture.h"

namespace ks::test {
namespace {

TEST_F(LevelTest, SwitchCountsOnlyAsExactlyTrueAndOnlyWithAHolder) {
  EXPECT_FALSE(adscalling::switch_on(&adscalling::left_banner)) << "no holder: every switch is off";
  adscalling& sw = switches();
  EXPECT_EQ(adscalling::instance, &sw);
  struct Case {
    const char* value;
    bool on;
  };
  for (const Case c :
       {Case{"True", true}, Case{"true", false}, Case{"False", false}, Case{"", false}, Case{"True ", false}}) {
    sw.gameplay_rewarded = c.value;
    EXPECT_EQ(adscalling::switch_on(&adscalling::gameplay_rewarded), c.on) << "'" << c.value << "'";
  }
  EXPECT_TRUE(sw.cross_promotion_app_link.empty());
  EXPECT_EQ(sw.flag_selection_interstital, "True");
  // The holder enabled last is the one read; a destroyed holder leaves none.
  adscalling& later = switches();
  later.gameplay_rewarded = "False";
  EXPECT_FALSE(adscalling::switch_on(&adscalling::gameplay_rewarded));
  sw.set_enabled(false);
  sw.set_enabled(true);
  EXPECT_EQ(adscalling::instance, &sw);
  eng.destroy(sw.object());
  frame();
  EXPECT_EQ(adscalling::instance, nullptr);
}

TEST_F(LevelTest, AudioServiceSurvivesTheSceneChangeAndLaterCopiesTakeOver) {
  start();
  GameObject& o = eng.active_scene()->create("Audio");
  auto& sm = o.add_component<SoundsManager>();
  EXPECT_EQ(SoundsManager::instance, &sm);
  frame();  // its start marks it to survive
  eng.load_scene("Main_Menu");
  frame();
  ASSERT_EQ(SoundsManager::instance, &sm);
  EXPECT_TRUE(o.active_in_hierarchy());
  GameObject& copy = eng.active_scene()->create("Audio2");
  auto& second = copy.add_component<SoundsManager>();
  EXPECT_EQ(SoundsManager::instance, &second);
  eng.destroy(copy);
  frame();
  EXPECT_EQ(SoundsManager::instance, nullptr) << "the destroyed copy leaves no dangling service";
}

TEST_F(LevelTest, SoundsNeedTheirChannelAndClips) {
  SoundsManager& sm = sounds();
  sm.Hit_SoundsAll.clear();
  sm.Play_Hit_Sound();  // empty list: nothing
  EXPECT_TRUE(impacts->played().empty());
  sm.Hit_Sounds = Ref<AudioSource>{};
  sm.PlayHorn();  // no channel: nothing
  sm.Other_Musics = Ref<AudioSource>{};
  sm.Crash_Hit_Sound();
  EXPECT_TRUE(effects->played().empty());
  sm.Hit_Sounds = impacts;
  ASSERT_TRUE(sm.call_op("PlayHorn"));
  ASSERT_TRUE(sm.call_op("Play_CoinHit_Sound"));
  ASSERT_TRUE(sm.call_op("caralramplay"));
  EXPECT_EQ(impacts->played(), (std::vector<std::string>{"horn", "coin", "alarm"}));
  // The level's music restarts from its beginning on the music channel.
  music->clip = nullptr;
  sm.PlayGPMusic();
  EXPECT_EQ(music->played().back(), "gp_music");
}

TEST_F(LevelTest, FailedViewOrbitsTheCarAtItsDistance) {
  choice.level = 25;
  Game_Manager& gm = start();
  auto* orbit = gm.Rcc_camera->get_component<RotationAround_Gameobject>();
  orbit->rotationSpeed = 1.0f;
  show(gm.Rcc_camera);
  gm.Faild_Fun();
  frame();
  GameObject& cam = *gm.Rcc_camera.get();
  const Vec3 car = gm.Vehicle_Selected->position();
  EXPECT_NEAR(glm::length(cam.position() - car), orbit->distance, 1e-3f);
  const float yaw = orbit->x;
  run(1.0f);
  // 1 x 250 x 0.02 = 5 degrees a second, looking at the car all the while.
  EXPECT_NEAR(orbit->x - yaw, 5.0f, 0.2f);
  EXPECT_NEAR(glm::length(cam.position() - car), orbit->distance, 1e-3f);
  EXPECT_GT(glm::dot(cam.forward(), glm::normalize(car - cam.position())), 0.999f);
}

// ------------------------------------------------- scene pieces missing: a log line, no crash

TEST_F(LevelTest, StationVolumesWithoutTheirPiecesAreLoggedAndSkipped) {
  choice.level = 29;
  Game_Manager& gm = start();
  Vehicle_collision& col = *gm.selected_collision();
  Scene& s = *eng.active_scene();
  gm.streetlightinst = ObjRef{};

  // A celebration finish whose dancers are missing: the rest of the finish still runs.
  Collider& finish = volume("Finish");
  GameObject& dancers = s.create("Dancers", &finish.object());
  s.create("Flag", &finish.object());
  (void)dancers;
  col.on_trigger_enter(finish);
  EXPECT_TRUE(logged("has no dancer Animator"));
  EXPECT_TRUE(is_shown(gm.ExitVehicleBtnFinish));

  Collider& light = volume("streetlight");
  col.on_trigger_enter(light);
  EXPECT_TRUE(logged("no street light template"));
  EXPECT_FALSE(light.object().active_self());

  Collider& box = volume("electric box");
  col.on_trigger_enter(box);
  EXPECT_TRUE(logged("has no parent to knock over"));

  Collider& police = volume("policechk");
  col.on_trigger_enter(police);
  EXPECT_TRUE(logged("has no stop point"));

  GameObject& person = s.create("LonePerson");
  person.set_tag("People");
  Collision c;
  c.other = &person;
  col.on_collision_enter(c);
  EXPECT_TRUE(logged("has no Animator on its parent"));
  EXPECT_EQ(person.tag(), "stop");

  gm.Rule_Followd_img->child(1)->set_parent(nullptr);
  gm.set_rule_text(true, "lost");
  EXPECT_TRUE(logged("banner has no Text on its second child"));
}

}  // namespace
}  // namespace ks::test
