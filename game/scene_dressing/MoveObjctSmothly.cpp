#include "game/scene_dressing/MoveObjctSmothly.h"

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/log.h"

namespace ks {

Vec3 move_towards(Vec3 from, Vec3 to, float max_step) {
  const Vec3 d = to - from;
  const float len = glm::length(d);
  // A hair of slack: steps of a float frame time that add up to the distance exactly on paper leave a
  // rounding sliver short of the point, and the landing would slip a frame.
  if (len <= max_step + 1e-5f) return to;
  return from + d * (max_step / len);
}

void MoveObjctSmothly::on_update() {
  GameObject* t = target.get();
  if (!t) {
    if (!m_warned) log_warning("Target is not assigned.");
    m_warned = true;
    return;
  }
  m_warned = false;
  GameObject& o = object();
  o.set_position(move_towards(o.position(), t->position() + offset, speed * engine().time().delta));
}

void MoveObjctSmothly::dump(nlohmann::json& entry) const {
  const GameObject* t = target.get();
  entry["following"] = t ? t->name() : std::string();
}

}  // namespace ks
