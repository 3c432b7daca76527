// The environment scenes: each sets its own sky, sun, fog and ambient light, shows the surroundings of
// the saved driving mode, lights the roads of the base scene at night, and leaves a parking level's own
// weather sky alone.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/render_components.h"
#include "game/saved_state/saved_keys.h"
#include "game/scene_dressing/Animationtexture.h"
#include "game/scene_dressing/environment_preset.h"
#include "game/scene_dressing/water_movment.h"
#include "tests/scenes/screen_fixture.h"

namespace ks::test {
namespace {

namespace k = saved_keys;

using Environments = ScreenFixture;

struct Look {
  float sun;
  Vec4 sky_top;
  float ambient;
  int point_lights;
};

Look look_of(Engine& e, Scene& s) {
  Look l{0, RenderSettings::current().skybox->get_color("_TopColor"), 0, 0};
  const Vec4 a = RenderSettings::current().ambient_light;
  l.ambient = a.r + a.g + a.b;
  e.for_each_object([&](GameObject& o) {
    if (o.scene() != &s || !o.active_in_hierarchy()) return;
    if (Light* light = o.get_component<Light>()) {
      if (light->type == LightType::Directional) l.sun = std::max(l.sun, light->intensity);
      if (light->type == LightType::Point) ++l.point_lights;
    }
  });
  return l;
}

float brightness(Vec4 c) { return c.r + c.g + c.b; }

TEST_F(Environments, DayNightAndParkingEachSetTheirOwnLook) {
  register_classic_scenes();
  std::vector<Look> looks;
  for (const char* name : {"Game_Play_DayE", "Game_Play_NightE", "Game_Play_Parking"}) {
    RenderSettings::reset();
    Scene* s = eng.load_scene_now(eng.scene_index(name));
    ASSERT_NE(s, nullptr) << name;
    EXPECT_TRUE(RenderSettings::current().fog) << name;
    looks.push_back(look_of(eng, *s));
  }
  const Look& day = looks[0];
  const Look& night = looks[1];
  const Look& parking = looks[2];
  // Bright sun by day; at night a dim moon in a dark sky, so the car's own lights matter.
  EXPECT_GT(day.sun, 1.0f);
  EXPECT_LT(night.sun, 0.25f);
  EXPECT_LT(brightness(night.sky_top), 0.15f);
  EXPECT_LT(night.ambient, 0.3f);
  EXPECT_GT(day.sky_top.b, day.sky_top.r) << "a blue day sky";
  // Overcast: a grey sky, flatter sun, more even ambient light.
  EXPECT_GT(parking.sun, night.sun);
  EXPECT_LT(parking.sun, day.sun);
  EXPECT_GT(parking.ambient, day.ambient);
  EXPECT_LT(std::abs(parking.sky_top.r - parking.sky_top.b), 0.15f);
  // Lamps burn at night and in the lot, not by day.
  EXPECT_EQ(day.point_lights, 0);
  EXPECT_GT(night.point_lights, 0);
  EXPECT_GT(parking.point_lights, 0);
}

struct ModeCase {
  int old1, new4;
  bool old_shown, new_shown;
};

TEST_F(Environments, SurroundingsFollowTheSavedDrivingMode) {
  const std::vector<ModeCase> cases = {
      {1, 0, true, false}, {0, 1, false, true}, {1, 1, true, false}, {0, 0, true, false}};
  register_classic_scenes();
  for (const char* env : {"Game_Play_DayE", "Game_Play_NightE"}) {
    for (const ModeCase& c : cases) {
      SCOPED_TRACE(std::string(env) + " old " + std::to_string(c.old1) + " new " + std::to_string(c.new4));
      prefs->set_int(k::DrivingOldMod1, c.old1);
      prefs->set_int(k::DrivingNewMod4, c.new4);
      eng.load_scene_now(eng.scene_index(env));
      frames(1);  // the sky preset picks the surroundings when the scene starts
      EXPECT_EQ(shown("//OldDrivingEnvironmnt"), c.old_shown);
      EXPECT_EQ(shown("//NewDrivingEnvironmnt"), c.new_shown);
    }
  }
}

TEST_F(Environments, TheNewDrivingCityHasItsRiverAndSlidingAdvertsTheCountrysideHasNot) {
  register_classic_scenes();
  prefs->set_int(k::DrivingOldMod1, 0);
  prefs->set_int(k::DrivingNewMod4, 1);
  Scene* s = eng.load_scene_now(eng.scene_index("Game_Play_DayE"));
  ASSERT_NE(s, nullptr);
  GameObject* city = eng.find_path("//NewDrivingEnvironmnt");
  GameObject* country = eng.find_path("//OldDrivingEnvironmnt");
  ASSERT_TRUE(city && country);
  eng.frame(1.0f / 60.0f);
  ASSERT_TRUE(city->active_in_hierarchy()) << "the new driving mode shows the city";
  std::vector<water_movment*> water;
  std::vector<Animationtexture*> adverts;
  city->get_components_in_children(water);
  city->get_components_in_children(adverts);
  ASSERT_GE(water.size(), 2u);
  ASSERT_GE(adverts.size(), 4u);
  std::vector<water_movment*> country_water;
  country->get_components_in_children(country_water, true);
  EXPECT_TRUE(country_water.empty());
  for (int i = 0; i < 60; ++i) eng.frame(1.0f / 60.0f);
  EXPECT_GT(water[0]->rend->shared_material(0)->texture_offset.x, 0.0f) << "the ripples drift";
  EXPECT_NE(adverts[0]->uvOffset, Vec2(0.0f)) << "the adverts slide";
}

TEST_F(Environments, NightLightsTheRoadsOfTheBaseScene) {
  // Level 0 is played; level 1's set piece shares the ground with a road of its own.
  extra_game_play = [](Scene& s, Game_Manager& gm) {
    GameObject& played = s.create("Level 0");
    GameObject& road = s.create("Road_1", &played);
    road.set_position({0, 0, 50});
    road.set_local_scale({8, 0.1f, 200});
    road.add_component<MeshRenderer>(MeshShape::Box);
    GameObject& other = s.create("Level 1");
    GameObject& cross = s.create("Road_2", &other);
    cross.set_position({0, 0, 300});
    cross.set_local_scale({300, 0.1f, 8});
    cross.add_component<MeshRenderer>(MeshShape::Box);
    gm.Levels = {&played, &other};
  };
  prefs->set_int(k::Night, 1);
  load_game_play();
  Scene* night = eng.load_scene_now(eng.scene_index("Game_Play_NightE"), LoadMode::Additive);
  GameObject* lamps = night->find("Street Lamps");
  ASSERT_NE(lamps, nullptr);
  EXPECT_EQ(lamps->child_count(), 7u) << "one every 28 m along the 200 m of the level played, none elsewhere";
  for (auto& lamp : lamps->children()) {
    const Vec3 p = lamp->position();
    EXPECT_NEAR(std::abs(p.x), 5.0f, 0.01f) << "beside the road's edge";
    EXPECT_GE(p.z, -50.0f);
    EXPECT_LE(p.z, 150.0f);
    EXPECT_NE(lamp->get_component_in_children<Light>(), nullptr);
  }
  // Nothing else of the surroundings stands on or beside the road.
  eng.for_each_object([&](GameObject& o) {
    if (o.scene() != night || o.name() == "Far Ground" || !o.active_in_hierarchy()) return;
    for (GameObject* p = &o; p; p = p->parent())
      if (p == lamps) return;
    const auto* r = o.get_component<MeshRenderer>();
    if (!r) return;
    for (const MeshPart& part : r->parts) {
      const Vec3 c = Vec3(o.world_matrix() * part.local * Vec4(0, 0, 0, 1));
      EXPECT_FALSE(std::abs(c.x) < 15.0f && c.z > -60.0f && c.z < 160.0f) << o.path() << " stands by the road";
    }
  });
}

TEST_F(Environments, ParkingKeepsTheWeatherSkyOfItsLevel) {
  auto rain = std::make_shared<Material>();
  extra_game_play = [rain](Scene&, Game_Manager& gm) { gm.Rain_Skybox = rain; };
  prefs->set_int(k::ParkingMode, 1);
  scene_level = 11;
  load_game_play();
  ASSERT_EQ(RenderSettings::current().skybox, rain) << "the level set its rain sky";
  eng.load_scene_now(eng.scene_index("Game_Play_Parking"), LoadMode::Additive);
  EXPECT_EQ(RenderSettings::current().skybox, rain);
  EXPECT_TRUE(RenderSettings::current().fog);

  // Any other parking level gets the lot's overcast sky (coming from the menu, which sets its own look).
  RenderSettings::reset();
  scene_level = 15;
  load_game_play();
  Scene* lot = eng.load_scene_now(eng.scene_index("Game_Play_Parking"), LoadMode::Additive);
  auto* preset = lot->find("Parking Environment")->get_component<EnvironmentPreset>();
  EXPECT_EQ(RenderSettings::current().skybox, preset->sky);
}

}  // namespace
}  // namespace ks::test
