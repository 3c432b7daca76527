#include "game/scene_dressing/TouchDetector.h"

#include <algorithm>

#include "engine/engine.h"

namespace ks {

void TouchDetector::on_update() {
  const Input& in = engine().input();
  const auto& touches = in.touches();
  const bool four_finger_tap = touches.size() == 4 && std::all_of(touches.begin(), touches.end(), [](const Touch& t) {
                                 return t.phase == TouchPhase::Began;
                               });
  const bool back = in.pad_button(PadButton::Back);
  const bool back_pressed = back && !m_back_held;
  m_back_held = back;
  if (!four_finger_tap && !in.key_pressed(Key::F1) && !back_pressed) return;
  if (GameObject* o = fpsHolder.get()) o->set_active(!o->active_self());
}

}  // namespace ks
