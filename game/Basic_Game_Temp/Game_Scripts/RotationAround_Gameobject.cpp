#include "game/Basic_Game_Temp/Game_Scripts/RotationAround_Gameobject.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/ui.h"
#include "game/Basic_Game_Temp/Game_Scripts/Game_Manager.h"

namespace ks {

RotationAround_Gameobject::RotationAround_Gameobject() {
  register_op("StartCounting", [this] { StartCounting(); });
}

RotationAround_Gameobject::~RotationAround_Gameobject() {
  if (instance == this) instance = nullptr;
}

void RotationAround_Gameobject::on_created() { instance = this; }

// The orbit starts from where the camera looks once turned to the target, so switching to it does
// not jump the view.
void RotationAround_Gameobject::on_start() {
  GameObject& o = object();
  if (GameObject* t = target.get()) o.set_rotation(look_rotation(o.position(), t->position()));
  isDrag = false;
  const Vec3 f = o.forward();
  x = glm::degrees(std::atan2(f.x, f.z));
  y = glm::degrees(std::asin(glm::clamp(-f.y, -1.0f, 1.0f)));
  if (auto* body = o.get_component<Rigidbody>()) body->set_constraints(body->constraints() | Freeze::Rotation);
  if (target) place();
  if (IsInGameplay)
    if (Game_Manager* gm = Game_Manager::_Instance) target = gm->Vehicle_Selected;
}

bool RotationAround_Gameobject::two_finger_touch() const {
  return engine().platform() == Platform::Mobile && engine().input().touches().size() >= 2;
}

void RotationAround_Gameobject::on_update() {
  if (two_finger_touch()) isDrag = false;
}

float RotationAround_Gameobject::ClampAngle(float angle, float min, float max) {
  if (angle < -360.0f) angle += 360.0f;
  if (angle > 360.0f) angle -= 360.0f;
  return glm::clamp(angle, min, max);
}

void RotationAround_Gameobject::on_late_update() {
  if (!target) return;
  Engine& e = engine();
  if (isDrag) {
    if (e.platform() == Platform::Mobile) {
      const auto& touches = e.input().touches();
      if (!touches.empty()) {
        x += touches[0].delta.x * xSpeed * 0.008f;
        y -= touches[0].delta.y * ySpeed * 0.008f;
      }
    } else {
      x += e.input().axis("Mouse X") * xSpeed * 0.02f;
      y -= e.input().axis("Mouse Y") * ySpeed * 0.02f;
    }
  } else {
    x += rotationSpeed * e.time().delta * xSpeed * 0.02f;
  }
  y = ClampAngle(y, yMinLimit, yMaxLimit);
  place();
}

void RotationAround_Gameobject::place() {
  GameObject* t = target.get();
  if (!t) return;
  rotation = euler_deg(y, x, 0.0f);
  position = rotation * Vec3(0.0f, 0.0f, -distance) + t->position();
  object().set_position_and_rotation(position, rotation);
}

bool RotationAround_Gameobject::pointer_position(const PointerEvent& e, Vec3& out) const {
  if (engine().platform() == Platform::Mobile) {
    const auto& touches = engine().input().touches();
    if (touches.empty()) return false;
    out = Vec3(touches[0].position, 0.0f);
    return true;
  }
  out = Vec3(e.position, 0.0f);
  return true;
}

void RotationAround_Gameobject::on_pointer_down(const PointerEvent& e) {
  if (two_finger_touch()) isDrag = false;
  if (!pointer_position(e, mouseDownPosition)) return;
  isMousePressed = true;
}

void RotationAround_Gameobject::on_drag(const PointerEvent& /*e*/) {
  if (two_finger_touch()) isDrag = false;
  if (IsInGameplay) return;
  cancel_invoke("StartCounting");
  counter = 0.0f;
  isDrag = true;
}

void RotationAround_Gameobject::on_pointer_up(const PointerEvent& e) {
  if (two_finger_touch()) isDrag = false;
  isMousePressed = false;
  if (!pointer_position(e, mouseUpPosition)) return;
  xMouseMoved = std::fabs(mouseUpPosition.x - mouseDownPosition.x);
  yMouseMoved = std::fabs(mouseUpPosition.y - mouseDownPosition.y);
  if (xMouseMoved < 5.0f || yMouseMoved < 5.0f)
    isDrag = false;
  else
    invoke_repeating("StartCounting", 0.02f, 0.02f);
}

void RotationAround_Gameobject::StartCounting() {
  counter += engine().time().delta;
  if (counter > 0.01f) isDrag = false;
}

void RotationAround_Gameobject::dump(nlohmann::json& entry) const {
  entry["x"] = x;
  entry["y"] = y;
  entry["isDrag"] = isDrag;
  entry["IsInGameplay"] = IsInGameplay;
}

}  // namespace ks
