#pragma once
// A parking bay that judges the whole car: its finish volume stays switched off until the player's
// car stands entirely inside the painted lines and points the way the bay is used, and goes off
// again when it no longer does. Switching it on under the car is what makes the car's handler see
// the finish, so a corner dipped into the bay, a diagonal nose-in or a car the wrong way round never
// completes the level.
//
// The bay's own frame: +z runs from its open end to its closed end (into the bay), x across it.
#include <nlohmann/json_fwd.hpp>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"

namespace ks {

class VehicleController;

class ParkingBay : public Component {
 public:
  std::string_view type_name() const override { return "ParkingBay"; }

  enum class Heading {
    In,      ///< nose first: the car points into the bay (+z)
    Out,     ///< reversed in: the car points out of it (-z)
    Either,  ///< along the bay either way
  };

  /// Inside of the lines: width (x) and length (z), centred on the bay's origin.
  Vec2 size{3.4f, 6.0f};
  Heading heading = Heading::In;
  /// Most the car's heading may differ from the bay's, in degrees.
  float heading_tolerance_deg = 15.0f;
  /// How far a corner may lie over a line (the lines' own width).
  float line_margin = 0.1f;
  /// The finish volume this bay opens.
  ObjectHandle Finish;

  /// Whether this car, where it stands, is parked as the bay asks.
  bool parked(const VehicleController& car) const;
  bool open() const { return m_open; }

  void on_fixed_update() override;
  void dump(nlohmann::json& entry) const override;

 protected:
  void on_enabled() override;

 private:
  void set_open(bool on);
  bool m_open = false;
};

}  // namespace ks
