#pragma once
// Rescue: the Backspace key or a controller's right stick press (see key_bindings.h) puts the player's car back on the
// route, upright and standing, at the last point of the road it passed, behind the black flash of the screen fade. A
// car that falls below the ground or ends up on its roof is rescued at once, without being asked.
//
// It is a way out of a hedge or off a kerb, not a move in the level: no station hears of it, and it
// is refused while a station scene holds the car (its drag is raised), before the opening sequence
// has ended, while the player has no control of the car, while time stands still behind a panel,
// and when the driving controls are not shown.
//
// Where the car has been is noted every quarter second while it rolls on four wheels, upright, on
// one of the level's road strips (anywhere on the ground when the level has none); the rescue takes
// the latest such point a little way back, so a car stuck where it stands is not put back on the
// same spot. Before any point is noted it is the level's start.
#include <array>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"

namespace ks {

class Game_Manager;
class VehicleController;

struct RoadStrip {
  Vec2 from{0.0f}, to{0.0f};  ///< ground x, z
  float half_width = 4.0f;
  bool contains(Vec2 p) const;
};

class CarRescue : public Component {
 public:
  CarRescue();
  std::string_view type_name() const override { return "CarRescue"; }

  /// The road strips of each level, by level number (empty: the whole ground is road).
  std::vector<std::vector<RoadStrip>> Roads;
  /// Below this height the car has fallen out of the world.
  float fall_height = -3.0f;

  /// The operation "Rescue": puts the car back, or says why not (empty when it was done).
  std::string Rescue();
  int rescues() const { return m_rescues; }
  int refusals() const { return m_refusals; }
  const std::string& last_refusal() const { return m_last_refusal; }

  void on_update() override;
  void on_fixed_update() override;
  void dump(nlohmann::json& entry) const override;

 private:
  struct Point {
    Vec3 pos{0.0f};
    float yaw = 0.0f;
    double time = 0.0;
  };
  static constexpr size_t kPoints = 64;

  std::string refusal(const Game_Manager& gm, const VehicleController* car) const;
  bool on_road(int level, Vec3 p) const;
  void place(Game_Manager& gm, VehicleController& car);
  void forget();

  std::array<Point, kPoints> m_points{};
  size_t m_next = 0;
  size_t m_count = 0;
  double m_last_note = -1.0;
  ObjectHandle m_noted_car;
  int m_noted_level = -1;
  int m_rescues = 0;
  int m_refusals = 0;
  std::string m_last_refusal;
};

}  // namespace ks
