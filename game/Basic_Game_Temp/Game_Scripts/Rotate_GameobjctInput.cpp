#include "game/Basic_Game_Temp/Game_Scripts/Rotate_GameobjctInput.h"

#include <nlohmann/json.hpp>

#include "engine/engine.h"

namespace ks {

void Rotate_GameobjctInput::on_update() {
  Engine& e = engine();
  const float dt = e.time().delta;
  if (e.input().mouse_button(0))
    turn(Vec3(0.0f, -e.input().axis("Mouse X") * speed * dt, 0.0f));
  else
    turn(rotation * dt);
}

void Rotate_GameobjctInput::turn(Vec3 degrees) {
  GameObject& o = object();
  const Quat q = euler_deg(degrees);
  // Own axes: the turn comes after the object's rotation; world axes: before it.
  if (space == Space::Self)
    o.set_rotation(o.rotation() * q);
  else
    o.set_rotation(q * o.rotation());
}

void Rotate_GameobjctInput::dump(nlohmann::json& entry) const {
  entry["rotation"] = {rotation.x, rotation.y, rotation.z};
  entry["space"] = space == Space::Self ? "self" : "world";
}

}  // namespace ks
