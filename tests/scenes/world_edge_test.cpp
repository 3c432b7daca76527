// Every level has edges: a car driven flat out at any side of its world stops at the wall, and so
// does the walking character.
#include <gtest/gtest.h>

#include <string>

#include "engine/physics.h"
#include "scenes/game_play/world_edge.h"
#include "tests/scenes/level_fixture.h"
#include "vehicle/vehicle_controller.h"

namespace ks::test {
namespace {

bool offered(int n) { return n <= 24 || (n >= 29 && n <= 34); }

using WorldEdge = LevelScene;

TEST_F(WorldEdge, ACarAtFullSpeedStopsAtEverySideOfEveryLevel) {
  for (int n = 0; n < int(levels().levels.size()); ++n) {
    if (!offered(n)) continue;
    SCOPED_TRACE(n);
    const WorldBounds b = world_bounds(levels().levels[size_t(n)]);
    ASSERT_FALSE(b.empty());
    Game_Manager& g = open(n);
    g.Skip();
    g.EnterVehicleFun();
    g.SeatBletMnage();
    frames(2);
    ASSERT_NE(level_root(n).find_child("World_Edge"), nullptr);
    const Vec2 mid = (b.min + b.max) * 0.5f;
    struct Run {
      Vec2 from;
      float yaw;
    };
    // 8 m in from each side, heading straight out.
    const Run runs[] = {{{mid.x, b.max.y - 8.0f}, 0.0f},
                        {{mid.x, b.min.y + 8.0f}, 180.0f},
                        {{b.max.x - 8.0f, mid.y}, 90.0f},
                        {{b.min.x + 8.0f, mid.y}, 270.0f}};
    for (const Run& r : runs) {
      SCOPED_TRACE(r.yaw);
      place_car({r.from.x, 1.2f, r.from.y}, 120.0f, r.yaw);
      held = {Key::Up};
      run(2.0f);
      held.clear();
      eng.input().set_key(Key::Up, false);
      const Vec3 p = car().position();
      EXPECT_TRUE(b.contains({p.x, p.z})) << "ended at " << p.x << ", " << p.z;
      EXPECT_GT(p.y, -1.0f) << "and not through the floor";
    }
  }
}

TEST_F(WorldEdge, TheWalkerCannotLeaveEither) {
  Game_Manager& g = open(20);  // the walk starts at once
  const WorldBounds b = world_bounds(levels().levels[20]);
  GameObject& walker = *g.TPS_PLAYER.get();
  walker.set_position({(b.min.x + b.max.x) * 0.5f, 0.1f, b.min.y + 3.0f});
  if (auto* rb = walker.get_component<Rigidbody>()) rb->set_velocity(Vec3(0.0f, 0.0f, -30.0f));
  run(1.0f);
  EXPECT_GT(walker.position().z, b.min.y);
}

}  // namespace
}  // namespace ks::test
