#include "game/scene_dressing/MovePathScript.h"

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "game/scene_dressing/MoveObjctSmothly.h"

namespace ks {

void MovePathScript::on_start() { last_position = current_position = object().position(); }

void MovePathScript::on_update() {
  EditorPath* path = PathFollow.get();
  if (!path || path->path_objs.empty()) return;
  const int32_t n = int32_t(path->path_objs.size());
  if (currentWayPointID < 0 || currentWayPointID >= n) currentWayPointID = 0;
  const GameObject* w = path->path_objs[size_t(currentWayPointID)].get();
  if (!w) return;
  const float dt = engine().time().delta;
  GameObject& o = object();
  current_position = o.position();
  const Vec3 aim = w->position();
  o.set_position(move_towards(current_position, aim, speed * dt));
  if (glm::length(aim - current_position) > 1e-4f)
    o.set_rotation(glm::slerp(o.rotation(), look_rotation(current_position, aim), clamp01(dt * rotationSpeed)));
  if (glm::length(aim - current_position) <= reachDisance) currentWayPointID = (currentWayPointID + 1) % n;
  last_position = current_position;
}

void MovePathScript::dump(nlohmann::json& entry) const { entry["waypoint"] = currentWayPointID; }

}  // namespace ks
