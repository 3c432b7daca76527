#include "game/NewGameAsset/Script/touch.h"

#include "engine/engine.h"
#include "game/GameAssets/Scripts/MainMenu.h"

namespace ks {

void touch::gesture(TouchPhase phase, Vec2 position) {
  switch (phase) {
    case TouchPhase::Began:
      dragStartPosition = Vec3(position, 0.0f);
      isLongDrag = false;
      break;
    case TouchPhase::Moved:
      if (glm::length(Vec3(position, 0.0f) - dragStartPosition) >= dragThreshold) isLongDrag = true;
      break;
    case TouchPhase::Ended:
      if (MainMenu::mm) MainMenu::mm->a = isLongDrag;
      break;
    default: break;
  }
}

void touch::on_update() {
  const Input& in = engine().input();
  const auto& touches = in.touches();
  if (!touches.empty()) {
    gesture(touches.front().phase, touches.front().position);
    return;
  }
  // On the desktop the mouse's left button is the first finger.
  if (in.mouse_pressed(0))
    gesture(TouchPhase::Began, in.pointer_position());
  else if (in.mouse_released(0))
    gesture(TouchPhase::Ended, in.pointer_position());
  else if (in.mouse_button(0))
    gesture(TouchPhase::Moved, in.pointer_position());
}

}  // namespace ks
