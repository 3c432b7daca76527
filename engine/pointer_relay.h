#pragma once
// Passes the presses of a control to named operations of another object, found by path when the press
// comes, so the control works whichever scene built that object and in whichever order: the brake
// pedal holds the hard brake of "Brake" down while pressed.
#include <string>

#include "engine/component.h"
#include "engine/ui.h"

namespace ks {

class PointerRelay : public Component, public PointerHandler {
 public:
  std::string_view type_name() const override { return "PointerRelay"; }

  /// "//Brake": what engine().find_path() takes.
  std::string target_path;
  std::string down_op;
  std::string up_op;

  void on_pointer_down(const PointerEvent& e) override;
  void on_pointer_up(const PointerEvent& e) override;
};

/// Calls operation `op` of the object at `path`, if there is one that has it; false otherwise.
bool call_named(std::string_view path, std::string_view op);

}  // namespace ks
