#include "game/scene_dressing/Shadow.h"

#include <nlohmann/json.hpp>

namespace ks {

Quat heading_only(Quat q) {
  const float len = std::sqrt(q.y * q.y + q.w * q.w);
  if (len < 1e-6f) return Quat(1.0f, 0.0f, 0.0f, 0.0f);  // upside down: no heading to keep
  return Quat(q.w / len, 0.0f, q.y / len, 0.0f);
}

void Shadow::on_start() { object().set_parent(nullptr, true); }

void Shadow::on_late_update() {
  const GameObject* t = target.get();
  if (!t) return;
  GameObject& o = object();
  o.set_position(t->position() + Vec3(0.0f, offset, 0.0f));
  o.set_local_rotation(heading_only(t->rotation()));
}

void Shadow::dump(nlohmann::json& entry) const {
  const GameObject* t = target.get();
  entry["shadow_of"] = t ? t->name() : std::string();
}

}  // namespace ks
