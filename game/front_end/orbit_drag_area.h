#pragma once
// A UI area that hands its pointer presses, drags and releases to the orbit camera of the running
// scene, so dragging across the garage's free space turns the view while the buttons on top keep
// their own presses.
#include "engine/component.h"
#include "engine/ui.h"

namespace ks {

class OrbitDragArea : public Component, public PointerHandler {
 public:
  std::string_view type_name() const override { return "OrbitDragArea"; }

  void on_pointer_down(const PointerEvent& e) override;
  void on_pointer_up(const PointerEvent& e) override;
  void on_drag(const PointerEvent& e) override;
};

}  // namespace ks
