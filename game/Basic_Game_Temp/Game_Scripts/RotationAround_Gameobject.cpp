#include "game/Basic_Game_Temp/Game_Scripts/RotationAround_Gameobject.h"

#include <cmath>

#include "engine/engine.h"

namespace ks {

// The orbit starts from where the camera already looks, so switching to it does not jump the view.
void RotationAround_Gameobject::on_start() {
  const Vec3 f = object().forward();
  x = glm::degrees(std::atan2(f.x, f.z));
  y = glm::degrees(std::asin(glm::clamp(-f.y, -1.0f, 1.0f)));
}

void RotationAround_Gameobject::on_late_update() {
  GameObject* t = target.get();
  if (!t) return;
  x += rotationSpeed * engine().time().delta * xSpeed * 0.02f;
  const Quat rotation = euler_deg(y, x, 0.0f);
  const Vec3 position = rotation * Vec3(0.0f, 0.0f, -distance) + t->position();
  object().set_position_and_rotation(position, rotation);
}

}  // namespace ks
