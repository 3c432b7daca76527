// Station scenes that put the car somewhere leave it standing there: the fuel station, the police
// check and the trailer coupling each catch a car that arrives with the throttle down.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/physics.h"
#include "tests/scenes/level_fixture.h"
#include "vehicle/vehicle_controller.h"

namespace ks::test {
namespace {

using StationPlacement = LevelScene;

GameObject* first_tagged(GameObject& root, std::string_view tag) {
  if (root.compare_tag(tag)) return &root;
  for (auto& c : root.children())
    if (GameObject* t = first_tagged(*c, tag)) return t;
  return nullptr;
}

TEST_F(StationPlacement, EachStationSceneLeavesTheCarAtRest) {
  struct Case {
    int level;
    const char* tag;  // the station's volume
    // Whether the scene has placed the car (and, for the coupling, given it back).
    std::function<bool(Game_Manager&, GameObject& car)> placed;
  };
  bool hidden_once = false;
  const Case cases[] = {
      {0, "fuel", [](Game_Manager& g, GameObject&) { return g.FuelFillImgLvl1->active_self(); }},
      {1, "policechk", [](Game_Manager& g, GameObject&) { return g.Policechkinglvl2->active_self(); }},
      {4, "trailer",
       [&hidden_once](Game_Manager&, GameObject& car) {
         hidden_once = hidden_once || !car.active_self();
         return hidden_once && car.active_self();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    hidden_once = false;
    Game_Manager& g = open(c.level);
    g.Skip();
    g.EnterVehicleFun();
    g.SeatBletMnage();
    frames(2);
    GameObject* volume = first_tagged(level_root(c.level), c.tag);
    ASSERT_NE(volume, nullptr);
    const Vec3 at = volume->position();
    // Straight at the volume from 12 m out, fast, throttle held.
    const Vec3 from(at.x, 0.9f, at.z - 12.0f);
    place_car(from, 60.0f);
    held = {Key::Up};
    GameObject& the_car = car();
    bool done = false;
    for (int i = 0; i < 600 && !done; ++i) {
      frames(1);
      done = c.placed(g, the_car);
    }
    ASSERT_TRUE(done) << "the station's scene began";
    held.clear();
    eng.input().set_key(Key::Up, false);
    auto* rb = the_car.get_component<Rigidbody>();
    EXPECT_LT(glm::length(rb->velocity()) * 3.6f, 1.0f) << "placed at rest";
    EXPECT_LT(glm::length(rb->angular_velocity()), 0.1f);
    EXPECT_LT(the_car.get_component<VehicleController>()->speed_kmh(), 1.0f) << "and still there a second later";
  }
}

}  // namespace
}  // namespace ks::test
