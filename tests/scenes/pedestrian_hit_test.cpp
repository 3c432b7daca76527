// A figure knocked down in the road is still knocked down, but the car is not thrown off the road
// by it: it keeps its line and goes on.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/animation.h"
#include "engine/physics.h"
#include "tests/scenes/level_fixture.h"
#include "vehicle/vehicle_controller.h"

namespace ks::test {
namespace {

using PedestrianHit = LevelScene;

TEST_F(PedestrianHit, TheCarKeepsItsLineThroughAPedestrian) {
  Game_Manager& g = open(30);
  g.Skip();
  g.EnterVehicleFun();
  g.SeatBletMnage();
  frames(2);
  GameObject* box = tagged(level_root(30), "People");
  ASSERT_NE(box, nullptr);
  GameObject* walker = box->parent();
  // Where the figure will be when a car 10 m away at 50 km/h gets there.
  const Vec3 before = box->position();
  frames(1);
  const Vec3 at = box->position();
  const float lane = at.x + (at.x - before.x) * 60.0f * (10.0f / (50.0f / 3.6f));
  place_car({lane, 0.9f, at.z - 10.0f}, 50.0f);
  held = {Key::Up};
  run(1.5f);
  held.clear();
  eng.input().set_key(Key::Up, false);
  EXPECT_NE(box->tag(), "People") << "the figure was hit (and retagged)";
  const Vec3 p = car().position();
  EXPECT_NEAR(p.x, lane, 0.6f) << "on its line, not shoved aside";
  EXPECT_GT(p.z, at.z + 8.0f) << "and on down the road";
  EXPECT_GT(car().up().y, 0.95f);
  EXPECT_EQ(walker->get_component<Animator>()->current_state_name(), "death") << "the figure falls as before";
}

}  // namespace
}  // namespace ks::test
