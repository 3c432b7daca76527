#include "game/Basic_Game_Temp/Game_Scripts/Rotate_GameobjctInput.h"

#include <nlohmann/json.hpp>

#include "engine/engine.h"

namespace ks {

void Rotate_GameobjctInput::on_update() {
  Engine& e = engine();
  const Input& in = e.input();
  const float dt = e.time().delta;
  const bool held = in.mouse_button(0) || !in.touches().empty();
  const Quat turn = held ? euler_deg(0.0f, -in.axis("Mouse X") * speed * dt, 0.0f) : euler_deg(rotation * dt);
  GameObject& o = object();
  if (space == Space::Self) o.set_local_rotation(o.local_rotation() * turn);
  else o.set_rotation(turn * o.rotation());
}

void Rotate_GameobjctInput::dump(nlohmann::json& entry) const { entry["turning"] = enabled(); }

}  // namespace ks
