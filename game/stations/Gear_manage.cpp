#include "game/stations/Gear_manage.h"

#include "vehicle/vehicle_controller.h"

namespace ks {
namespace {

// Semi-automatic keeps the box in the chosen direction instead of reversing on the brake.
void shift(int gear) {
  if (VehicleController* car = VehicleController::active_player()) {
    car->shift_to(gear);
    car->neutral_gear = false;
    car->semi_automatic = true;
  }
}

}  // namespace

Gear_manage::Gear_manage() {
  register_op("DriveForwardFun", [this] { DriveForwardFun(); });
  register_op("DriveReverseFun", [this] { DriveReverseFun(); });
}

void Gear_manage::DriveForwardFun() {
  shift(0);
  hide(GREEN);
  show(RED);
}

void Gear_manage::DriveReverseFun() {
  shift(-1);
  show(GREEN);
  hide(RED);
}

}  // namespace ks
