#pragma once
// A waypoint path stored with the scene: `path_objs` are the waypoints in order. At run time it does
// nothing; MovePathScript walks it. `rayColor` and `theArray` serve only while the scene is edited.
#include <vector>

#include "engine/component.h"
#include "game/scene_ref.h"

namespace ks {

class EditorPath : public Component {
 public:
  std::string_view type_name() const override { return "EditorPath"; }

  Vec4 rayColor{1.0f};
  std::vector<ObjRef> path_objs;
  std::vector<ObjRef> theArray;

  /// Fills `path_objs` from the object's children in order: what saving an edited path does.
  void take_children();
};

}  // namespace ks
