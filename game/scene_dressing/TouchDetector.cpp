#include "game/scene_dressing/TouchDetector.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/key_bindings.h"

namespace ks {

void TouchDetector::on_update() {
  const Input& in = engine().input();
  const auto& touches = in.touches();
  const bool four_finger_tap = touches.size() == 4 && std::all_of(touches.begin(), touches.end(), [](const Touch& t) {
                                 return t.phase == TouchPhase::Began;
                               });
  if (!four_finger_tap && !KeyBindings::pressed(Action::Overlay, in)) return;
  if (GameObject* o = fpsHolder.get()) o->set_active(!o->active_self());
}

}  // namespace ks
