#include "game/scene_dressing/EditorPath.h"

#include "engine/object.h"

namespace ks {

void EditorPath::take_children() {
  theArray.clear();
  for (const auto& ch : object().children()) theArray.emplace_back(ch.get());
  path_objs = theArray;
}

}  // namespace ks
