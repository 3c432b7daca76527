#include "game/stations/parking_bay.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/physics.h"
#include "vehicle/vehicle_controller.h"

namespace ks {

bool ParkingBay::parked(const VehicleController& car) const {
  const GameObject& bay = object();
  const GameObject& c = car.object();
  const Quat to_bay = glm::inverse(bay.rotation());
  const Vec3 h = car.setup().half_extents, centre = car.setup().body_center;
  const Vec2 half = size * 0.5f + Vec2(line_margin);
  for (float sx : {-1.0f, 1.0f})
    for (float sz : {-1.0f, 1.0f}) {
      const Vec3 corner = c.position() + c.rotation() * (centre + Vec3(sx * h.x, 0.0f, sz * h.z));
      const Vec3 local = to_bay * (corner - bay.position());
      if (std::fabs(local.x) > half.x || std::fabs(local.z) > half.y) return false;
    }
  Vec3 f = to_bay * c.forward();
  f.y = 0.0f;
  if (glm::length(f) < 1e-4f) return false;
  f = glm::normalize(f);
  const float cos_tol = std::cos(glm::radians(heading_tolerance_deg));
  switch (heading) {
    case Heading::In: return f.z >= cos_tol;
    case Heading::Out: return -f.z >= cos_tol;
    case Heading::Either: return std::fabs(f.z) >= cos_tol;
  }
  return false;
}

void ParkingBay::set_open(bool on) {
  m_open = on;
  if (GameObject* fin = Finish.get())
    if (auto* volume = fin->get_component<BoxCollider>()) volume->set_enabled(on);
}

void ParkingBay::on_enabled() { set_open(false); }

void ParkingBay::on_fixed_update() {
  const VehicleController* car = VehicleController::active_player();
  const bool ok = car && car->object().active_in_hierarchy() && parked(*car);
  if (ok != m_open) set_open(ok);
}

void ParkingBay::dump(nlohmann::json& entry) const {
  entry["open"] = m_open;
  entry["size"] = {size.x, size.y};
  entry["heading"] = heading == Heading::In ? "in" : heading == Heading::Out ? "out" : "either";
}

}  // namespace ks
