#pragma once
// The gate of the showroom orbit: when the first finger's gesture ends, the orbit is enabled
// (`MainMenu::mm->a`) only if the gesture moved at least `dragThreshold` pixels from where it
// began; a tap switches it off. Without a touch on the screen the mouse's left button is the finger.
#include "engine/component.h"
#include "engine/input.h"

namespace ks {

class touch : public Component {
 public:
  std::string_view type_name() const override { return "touch"; }
  Vec3 dragStartPosition{0.0f};
  float dragThreshold = 100.0f;
  bool isLongDrag = false;

  void on_update() override;

 private:
  void gesture(TouchPhase phase, Vec2 position);
};

}  // namespace ks
