#pragma once
// A full-screen picture that fades out and hides itself each time it is shown: the black flash of
// getting in or out of the car.
#include "engine/component.h"
#include "engine/sequence.h"

namespace ks {

class Image;

class ScreenFade : public Component {
 public:
  std::string_view type_name() const override { return "ScreenFade"; }

  /// Seconds of game time from fully covered to gone.
  float duration = 0.5f;

 protected:
  void on_enabled() override;

 private:
  Sequence fade(Image* image, float from_alpha);
};

}  // namespace ks
