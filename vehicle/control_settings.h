#pragma once
// The vehicle package's global control settings: where driving input comes from and which kind of
// on-screen controls a mobile player sees.
#include "engine/engine.h"

namespace ks {

class ControlSettings {
 public:
  enum class InputSource { Keyboard, Mobile };
  enum class ControlKind { TouchButtons = 0, SteeringWheel = 1, Tilt = 2 };

  static inline InputSource input_source = InputSource::Keyboard;
  static inline ControlKind control_kind = ControlKind::TouchButtons;

  /// On-screen controls on a mobile platform, the keyboard otherwise.
  static void use_platform_default(Platform p) {
    input_source = p == Platform::Mobile ? InputSource::Mobile : InputSource::Keyboard;
  }
};

}  // namespace ks
