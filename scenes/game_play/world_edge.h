#pragma once
// The edge of a level's world: the ground pieces (and roads) of a level make a rectangle; round it
// stand four walls, tall enough that nothing drives or walks over them, with a low striped barrier
// painted on their inside face so a player who heads for the empty field sees where it ends.
#include "engine/math.h"

namespace ks {

class GameObject;
class Scene;
class Paint;
struct LevelData;

/// The rectangle [min.x, max.x] x [min.y, max.y] (world x and z) a level's car and walker stay in:
/// its ground pieces and roads, and a margin. Empty (min > max) when the level has no ground.
struct WorldBounds {
  Vec2 min{1e9f};
  Vec2 max{-1e9f};
  bool empty() const { return min.x > max.x || min.y > max.y; }
  bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

WorldBounds world_bounds(const LevelData& level);

/// Builds "World_Edge" under the level's root: "Edge_North", "Edge_South", "Edge_East", "Edge_West".
GameObject* build_world_edge(Scene& s, GameObject& level_root, const LevelData& level, Paint& paint);

}  // namespace ks
