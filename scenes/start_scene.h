#pragma once
namespace ks {
class Scene;
/// A small first scene: a ground, a box and a title, so a plain run has something to show.
void build_start_scene(Scene& s);
}  // namespace ks
