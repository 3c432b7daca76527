#pragma once
// Parking levels drive the garage's car outside the garage. At set-up the level controller hides the
// parent of the garage's cars in the parking mode (and leaves the chosen car hidden with them); this
// component, created right after the controller, moves the chosen car out under its own object and
// shows it there, so the car the chase camera was given is the one on the lot.
#include "engine/component.h"

namespace ks {

class ParkingCarRelease : public Component {
 public:
  std::string_view type_name() const override { return "ParkingCarRelease"; }

 protected:
  void on_created() override;
};

}  // namespace ks
