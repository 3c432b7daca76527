#include "vehicle/car_placement.h"

#include "engine/object.h"
#include "engine/physics.h"
#include "vehicle/vehicle_controller.h"

namespace ks {

void stop_car(GameObject& car) {
  if (auto* rb = car.get_component<Rigidbody>()) {
    rb->set_velocity(Vec3(0.0f));
    rb->set_angular_velocity(Vec3(0.0f));
  }
  if (auto* vc = car.get_component<VehicleController>()) vc->straighten_wheels();
}

void place_car_at_rest(GameObject& car, Vec3 position, Quat rotation) {
  car.set_position_and_rotation(position, rotation);
  stop_car(car);
}

}  // namespace ks
