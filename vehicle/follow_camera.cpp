#include "vehicle/follow_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/scene.h"
#include "vehicle/vehicle_controller.h"

namespace ks {

void FollowCamera::set_target(VehicleController* car) {
  m_target = car;
  m_placed = false;
}

VehicleController* FollowCamera::target() const { return m_target.get(); }

GameObject* FollowCamera::camera_object() const {
  GameObject* arm = object().child(0);
  return arm ? arm->child(0) : nullptr;
}

void FollowCamera::on_created() {
  GameObject& pivot = object();
  if (!pivot.scene()) return;
  if (!pivot.child(0)) pivot.scene()->create("Arm", &pivot);
  GameObject* arm = pivot.child(0);
  if (!arm->child(0)) pivot.scene()->create("Camera", arm);
}

void FollowCamera::on_late_update() {
  const float dt = has_engine() ? engine().time().delta : 0.0f;
  if (VehicleController* car = target()) {
    if (m_distance < 0.0f || !m_placed) {
      m_distance = distance;
      m_height = height;
    }
    // Exponential easing depends on elapsed time, not on the number of frames: at rate 2 a 0.02 s
    // frame closes about 3.9% of the gap, and a zero delta closes none.
    const float k = 1.0f - std::exp(-setting_rate * dt);
    m_distance += (distance - m_distance) * k;
    m_height += (height - m_height) * k;

    const GameObject& c = car->object();
    Vec3 fwd = c.forward();
    fwd.y = 0.0f;
    // A car pointing straight up or down has no level heading, and normalizing a near-zero vector
    // would give NaN, so world +Z stands in.
    fwd = glm::length(fwd) > 1e-4f ? glm::normalize(fwd) : Vec3(0, 0, 1);
    const Vec3 focus = c.position();
    const Vec3 wanted = focus - fwd * m_distance + Vec3(0, m_height, 0);
    GameObject& pivot = object();
    const Vec3 pos = m_placed ? glm::mix(pivot.position(), wanted, 1.0f - std::exp(-follow_rate * dt)) : wanted;
    m_placed = true;
    const Vec3 look = focus - pos;
    if (glm::length(look) > 1e-4f) {
      const Vec3 d = glm::normalize(look);
      const float yaw = std::atan2(d.x, d.z);
      // Positive pitch looks down, hence the minus: 6 back and 2 up gives d.y of about -0.316 and
      // a pitch near 18.4 degrees. The clamp keeps rounding from pushing asin outside its domain.
      const float pitch = std::asin(std::clamp(-d.y, -1.0f, 1.0f));
      pivot.set_position_and_rotation(pos, euler_deg(glm::degrees(pitch), glm::degrees(yaw), 0.0f));
    } else {
      pivot.set_position(pos);
    }
  }
  if (GameObject* cam = camera_object()) {
    const Vec3 goal = boost_view ? Vec3(0.0f, 0.0f, -4.0f) : Vec3(0.0f);
    cam->set_local_position(glm::mix(cam->local_position(), goal, std::clamp(dt, 0.0f, 1.0f)));
  }
}

}  // namespace ks
