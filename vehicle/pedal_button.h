#pragma once
// An on-screen pedal: pressed while a finger holds it, or while the game says so (the boost holds the
// accelerator down). The player's car reads every shown pedal of each kind.
#include <vector>

#include "engine/component.h"

namespace ks {

class PedalButton : public Component {
 public:
  enum class Pedal { Throttle, Brake, Handbrake };

  PedalButton() = default;
  explicit PedalButton(Pedal p) : pedal(p) {}
  ~PedalButton() override;
  std::string_view type_name() const override { return "PedalButton"; }

  Pedal pedal = Pedal::Throttle;
  bool pressed = false;

  /// 1 while pressed, else 0.
  float value() const { return pressed ? 1.0f : 0.0f; }
  /// Every pedal that is enabled and shown right now.
  static const std::vector<PedalButton*>& live();
  /// Highest value among the live pedals of one kind.
  static float strongest(Pedal p);

  void on_pointer_down(const PointerEvent&) override { pressed = true; }
  void on_pointer_up(const PointerEvent&) override { pressed = false; }

 protected:
  void on_enabled() override;
  void on_disabled() override;
};

}  // namespace ks
