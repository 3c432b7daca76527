// Parking bays judge the whole car and its heading, and the slalom only opens to the slalom line:
// cars placed in and across every bay, and drives steered along a line the way a player would.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/physics.h"
#include "game/stations/parking_bay.h"
#include "tests/scenes/level_fixture.h"
#include "vehicle/vehicle_controller.h"

namespace ks::test {
namespace {

class ParkingBays : public LevelScene {
 protected:
  Game_Manager& start(int level, int vehicle = 0) {
    Game_Manager& g = open(level, vehicle, level >= 10 && level <= 19 ? Weather::Parking : Weather::Day);
    g.Skip();
    if (!(level >= 10 && level <= 19)) g.EnterVehicleFun();
    g.SeatBletMnage();
    frames(2);
    return g;
  }
  ParkingBay& bay(int level) {
    std::vector<ParkingBay*> bays;
    level_root(level).get_components_in_children(bays, true);
    EXPECT_EQ(bays.size(), 1u);
    return *bays.front();
  }
  // The bay's finish has been reached: the car's handler hid the volume (parking mode) or offered
  // the finish exit (a driving level).
  bool finished(ParkingBay& b) {
    GameObject* fin = b.Finish.get();
    return !fin || !fin->active_self() || gm->ExitVehicleBtnFinish->active_self();
  }
  // The car set down in the bay's frame: `along` metres from its centre into it, `across` to the
  // side, turned `turn` degrees from pointing into the bay.
  void put_in_bay(ParkingBay& b, float across, float along, float turn) {
    const GameObject& o = b.object();
    const Vec3 at = o.position() + o.rotation() * Vec3(across, 0.0f, along) + Vec3(0.0f, 0.9f, 0.0f);
    const Vec3 f = o.forward();
    place_car(at, 0.0f, glm::degrees(std::atan2(f.x, f.z)) + turn);
  }
  // Steers the car through the points at about `kmh`, as a player with a wheel would.
  void drive(const std::vector<Vec2>& points, float kmh, float seconds) {
    auto* vc = car().get_component<VehicleController>();
    size_t next = 0;
    for (int i = 0; i < int(seconds * 60.0f) && next < points.size(); ++i) {
      const Vec3 p = car().position();
      const Vec2 to = points[next] - Vec2(p.x, p.z);
      if (glm::length(to) < 2.0f) {
        ++next;
        continue;
      }
      const Vec3 f = car().forward();
      const float err = std::atan2(to.x, to.y) - std::atan2(f.x, f.z);
      const float wrapped = std::atan2(std::sin(err), std::cos(err));
      DriveInput d;
      d.steer = std::clamp(wrapped * 2.5f, -1.0f, 1.0f);
      d.throttle = vc->speed_kmh() < kmh ? 0.5f : 0.0f;
      d.brake = vc->speed_kmh() > kmh + 4.0f ? 0.4f : 0.0f;
      vc->set_input(d);
      frames(1);
    }
  }
  // The same backwards: the brake pedal reverses once the car stands, and the tail leads.
  void reverse(const std::vector<Vec2>& points, float kmh, float seconds) {
    auto* vc = car().get_component<VehicleController>();
    size_t next = 0;
    for (int i = 0; i < int(seconds * 60.0f) && next < points.size(); ++i) {
      const Vec3 p = car().position();
      const Vec2 to = points[next] - Vec2(p.x, p.z);
      if (glm::length(to) < 1.0f) {
        ++next;
        continue;
      }
      const Vec3 b = -car().forward();
      const float err = std::atan2(to.x, to.y) - std::atan2(b.x, b.z);
      const float wrapped = std::atan2(std::sin(err), std::cos(err));
      DriveInput d;
      // Backwards, the wheel turns the tail the other way.
      d.steer = std::clamp(-wrapped * 3.0f, -1.0f, 1.0f);
      d.brake = vc->speed_kmh() < kmh ? 0.6f : 0.0f;
      vc->set_input(d);
      frames(1);
    }
    vc->set_input(DriveInput{0.4f, 0.0f, 0.0f, false});  // in reverse the throttle brakes
    for (int i = 0; i < 120 && vc->speed_kmh() > 0.3f; ++i) frames(1);
    vc->set_input(DriveInput{});
  }
};

// Every bay of the parking levels: a car squarely inside, the right way round, completes; the same
// car the wrong way round, a diagonal nose-in and a car half in do not.
TEST_F(ParkingBays, OnlyACarInsideTheLinesAndPointingItsWayCompletes) {
  struct Case {
    int level;
    float inside_turn;  // 0 for a nose-in bay, 180 for a reverse-in one
  };
  const Case cases[] = {{10, 0}, {11, 0}, {12, 0}, {13, 0}, {14, 180}, {15, 0},   {16, 0}, {17, 0},
                        {18, 0}, {19, 0}, {20, 0}, {21, 0}, {22, 0},   {23, 180}, {24, 0}};
  struct Try {
    const char* what;
    float across, along, turn;  // turn is added to the case's own
    bool completes;
  };
  const Try tries[] = {
      {"the wrong way round", 0.0f, 0.0f, 180.0f, false},
      {"a diagonal nose-in", 0.6f, -1.6f, 40.0f, false},
      {"half in", 0.0f, -3.2f, 0.0f, false},
      {"squarely inside", 0.0f, 0.0f, 0.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    for (const Try& t : tries) {
      SCOPED_TRACE(t.what);
      start(c.level);
      ParkingBay& b = bay(c.level);
      // A reverse-in bay's "along" runs the other way for the car: mirror the diagonal too.
      put_in_bay(b, t.across, t.along, c.inside_turn + t.turn);
      run(1.0f);
      EXPECT_EQ(finished(b), t.completes);
    }
  }
}

// Level 18's bay opens onto the aisle: driven in nose first from the aisle, it completes.
TEST_F(ParkingBays, CrowdedLotBayIsEnteredFromTheAisle) {
  start(18);
  ParkingBay& b = bay(18);
  const Vec3 into = b.object().forward();
  EXPECT_LT(into.x, -0.9f) << "the bay points away from the aisle at x 0, towards its closed end";
  place_car({0.0f, 0.9f, 30.0f});
  drive({{0.0f, 35.0f}, {-2.0f, 38.0f}, {-9.5f, 38.0f}}, 8.0f, 15.0f);
  run(2.0f);
  EXPECT_TRUE(finished(b));
}

// Level 15: forward drives into the gap, shallow to steep, cannot get the car inside the lines and
// straight.
TEST_F(ParkingBays, ParallelParkCannotBeDoneNoseFirst) {
  struct Approach {
    Vec2 from;
    std::vector<Vec2> line;
  };
  const Approach approaches[] = {
      {{4.0f, 16.0f}, {{7.5f, 24.0f}, {9.0f, 27.0f}, {9.0f, 29.0f}}},
      {{6.5f, 12.0f}, {{7.0f, 20.0f}, {8.6f, 24.0f}, {9.2f, 27.5f}}},
      {{2.0f, 20.0f}, {{6.0f, 23.5f}, {8.8f, 25.5f}, {9.0f, 28.0f}}},
  };
  for (const Approach& a : approaches) {
    SCOPED_TRACE(a.from.x);
    start(15);
    ParkingBay& b = bay(15);
    place_car({a.from.x, 0.9f, a.from.y});
    drive(a.line, 6.0f, 12.0f);
    run(2.0f);
    EXPECT_FALSE(finished(b)) << "ended at " << car().position().x << ", " << car().position().z;
  }
}

TEST_F(ParkingBays, SlalomOpensOnlyToTheSlalomLine) {
  start(16);
  ParkingBay& b = bay(16);
  // Straight down one side: the second gate is in the way.
  drive({{-3.0f, 8.0f}, {-3.0f, 30.0f}, {-3.0f, 56.0f}, {0.0f, 62.0f}}, 15.0f, 20.0f);
  EXPECT_LT(car().position().z, 22.0f) << "stopped at the gate";
  EXPECT_FALSE(finished(b));

  // The slalom line, in the smallest and the largest car of the garage.
  for (int vehicle : {0, 4}) {
    SCOPED_TRACE(vehicle);
    start(16, vehicle);
    ParkingBay& b2 = bay(16);
    drive({{-3.0f, 6.0f},
           {-3.0f, 12.0f},
           {3.0f, 20.0f},
           {3.0f, 24.0f},
           {-3.0f, 32.0f},
           {-3.0f, 36.0f},
           {3.0f, 44.0f},
           {3.0f, 48.0f},
           {0.0f, 55.0f},
           {0.0f, 63.0f}},
          12.0f, 40.0f);
    run(2.0f);
    EXPECT_TRUE(finished(b2)) << "ended at " << car().position().x << ", " << car().position().z;
  }
}

// The proper parks, driven: backing straight into level 14's bay, and a parallel park on level 15
// (alongside the van, then tail first into the gap).
TEST_F(ParkingBays, ReversingInAndParallelParkingComplete) {
  start(14);
  ParkingBay& b14 = bay(14);
  reverse({{0.0f, 0.0f}, {0.0f, -9.4f}}, 6.0f, 12.0f);
  run(1.5f);
  EXPECT_TRUE(finished(b14)) << "ended at " << car().position().x << ", " << car().position().z;

  start(15);
  ParkingBay& b15 = bay(15);
  place_car({6.2f, 0.9f, 33.5f});
  run(0.5f);
  reverse({{6.3f, 30.0f}, {7.4f, 27.6f}, {8.7f, 25.6f}, {9.0f, 24.8f}}, 5.0f, 20.0f);
  // And forward a little on opposite lock to straighten up against the kerb.
  auto* vc = car().get_component<VehicleController>();
  for (int i = 0; i < 400 && car().forward().x < -0.05f; ++i) {
    vc->set_input(DriveInput{vc->speed_kmh() < 3.0f ? 0.3f : 0.0f, 0.0f, 1.0f, false});
    frames(1);
  }
  vc->set_input(DriveInput{});
  run(1.5f);
  EXPECT_TRUE(finished(b15)) << "ended at " << car().position().x << ", " << car().position().z << " facing "
                             << car().forward().x << ", " << car().forward().z;
}

}  // namespace
}  // namespace ks::test
