#include "game/NewGameAsset/Script/CameraRoation.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/animation.h"
#include "engine/engine.h"
#include "engine/render_components.h"
#include "engine/ui.h"
#include "game/GameAssets/Scripts/MainMenu.h"
#include "game/NewGameAsset/Script/touch.h"

namespace ks {

namespace {

void grow_by_renderers(const GameObject& o, Vec3& size) {
  if (const MeshRenderer* r = o.get_component<MeshRenderer>(); r && r->enabled()) {
    Vec3 lo(1e30f), hi(-1e30f);
    const Mat4& world = o.world_matrix();
    for (const MeshPart& part : r->parts) {
      const Mat4 m = world * part.local;
      for (int c = 0; c < 8; ++c) {
        const Vec4 corner((c & 1) ? 0.5f : -0.5f, (c & 2) ? 0.5f : -0.5f, (c & 4) ? 0.5f : -0.5f, 1.0f);
        const Vec3 p(m * corner);
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
      }
    }
    if (!r->parts.empty()) size = glm::max(size, hi - lo);
  }
  for (const auto& child : o.children())
    if (child->active_self()) grow_by_renderers(*child, size);
}

Vec3 euler_of(const Quat& q) {
  const Vec3 f = forward_of(q);
  return {glm::degrees(std::asin(std::clamp(-f.y, -1.0f, 1.0f))), glm::degrees(std::atan2(f.x, f.z)), 0.0f};
}

}  // namespace

CameraRoation::CameraRoation() {
  register_op("setposition", [this] { setposition(); });
  register_op("Setpositionwithoutfalse", [this] { Setpositionwithoutfalse(); });
  register_op("animplay", [this] { animplay(); });
  register_op("endanimplay", [this] { endanimplay(); });
  register_op("On", [this] { On(); });
  register_op("Of", [this] { Of(); });
  register_op_int("SetCanvasItemsActive", [this](int on) { SetCanvasItemsActive(on != 0); });
}

CameraRoation::~CameraRoation() {
  if (camrot == this) camrot = nullptr;
}

void CameraRoation::on_start() {
  camrot = this;
  autoRotate = false;
  const Vec3 e = euler_of(object().rotation());
  x = e.y;
  y = e.x;
}

void CameraRoation::enable_orbit_component() {
  MainMenu* mm = MainMenu::mm;
  GameObject* cam = mm ? mm->rotatingcamera.get() : nullptr;
  if (CameraRoation* c = cam ? cam->get_component<CameraRoation>() : nullptr) c->set_enabled(true);
}

void CameraRoation::Setpositionwithoutfalse() {
  if (GameObject* home = cameraposition.get()) object().set_position_and_rotation(home->position(), home->rotation());
  enable_orbit_component();
}

void CameraRoation::setposition() {
  Setpositionwithoutfalse();
  if (MainMenu::mm) MainMenu::mm->a = false;
}

void CameraRoation::animplay() {
  if (Animator* anim = object().get_component<Animator>()) {
    anim->set_enabled(true);
    anim->set_bool("camera", true);
    anim->play("cameraanim");
  }
  invoke("endanimplay", 1.0f);
}

void CameraRoation::endanimplay() {
  if (Animator* anim = object().get_component<Animator>()) anim->set_enabled(false);
  enable_orbit_component();
}

void CameraRoation::On() {
  enable_orbit_component();
  if (MainMenu::mm) MainMenu::mm->a = true;
  if (touch* gate = object().get_component<touch>()) gate->set_enabled(false);
}

void CameraRoation::SetCanvasItemsActive(bool activeState) {
  for (size_t i = 0; i < canvasItems.size(); ++i) {
    if (GameObject* item = canvasItems[i].get()) {
      item->set_active(activeState);
      if (CanvasGroup* g = item->get_component<CanvasGroup>()) g->blocks_raycasts = activeState;
    }
    if (canvasItems.size() > 1) show(canvasItems[1]);
  }
}

void CameraRoation::orbit_by(float yaw_deg, float pitch_deg) {
  autoRotate = false;
  x += yaw_deg;
  y = std::clamp(y + pitch_deg, 5.0f, 15.0f);
  object().set_rotation(euler_deg(y, x, 0.0f));
  place_camera();
}

Vec3 CameraRoation::GetBoundingBoxSize(const GameObject& target) {
  Vec3 size(0.0f);
  grow_by_renderers(target, size);
  return size;
}

float CameraRoation::distance_for(Vec3 size) const {
  const float m = std::max({size.x, size.y, size.z});
  float d = m * distanceMultiplier;
  d = std::min(d, maxDistance);
  return std::max(d, minDistance);
}

void CameraRoation::place_camera() {
  MainMenu* mm = MainMenu::mm;
  const ObjRef* v = mm ? entry_or_log(mm->vehicles, mm->currentvehicle, "CameraRoation", "vehicles") : nullptr;
  GameObject* vehicle = v ? v->get() : nullptr;
  if (!vehicle) return;
  const float d = distance_for(GetBoundingBoxSize(*vehicle));
  offset = object().rotation() * Vec3(0.0f, 0.0f, -d);
  object().set_position(vehicle->position() + offset);
}

void CameraRoation::on_late_update() {
  MainMenu* mm = MainMenu::mm;
  if (!mm || !mm->a) return;
  const Input& in = engine().input();
  const Vec2 p = in.pointer_position();
  if (in.mouse_pressed(0)) {
    isDragging = true;
    dragStartPosition = Vec3(p, 0.0f);
    isLongDrag = false;
    autoRotate = false;
  } else if (in.mouse_released(0)) {
    isDragging = false;
    if (isLongDrag) {
      autoRotate = true;
      SetCanvasItemsActive(false);
    }
  }
  if (isDragging) {
    isLongDrag = glm::length(Vec3(p, 0.0f) - dragStartPosition) >= dragThreshold;
    x += in.axis("Mouse X") * sensitivity;
    y -= in.axis("Mouse Y") * sensitivity;
    y = std::clamp(y, 5.0f, 15.0f);
    object().set_rotation(euler_deg(y, x, 0.0f));
    place_camera();
  }
  if (autoRotate) {
    x += autoRotateSpeed * engine().time().delta;
    object().set_rotation(euler_deg(y, x, 0.0f));
    place_camera();
  }
}

void CameraRoation::dump(nlohmann::json& entry) const {
  entry["CameraRoation"] = {{"x", x}, {"y", y}, {"autoRotate", autoRotate}, {"isLongDrag", isLongDrag}};
}

}  // namespace ks
