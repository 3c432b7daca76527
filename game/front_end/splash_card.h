#pragma once
// The title card shown at start: after a short wait it loads the scene with build index 1 (the menu).
#include "engine/component.h"
#include "engine/sequence.h"

namespace ks {

class SplashCard : public Component {
 public:
  std::string_view type_name() const override { return "SplashCard"; }

  /// Seconds of game time before the menu loads.
  float wait_seconds = 2.0f;
  int next_scene = 1;

 protected:
  void on_start() override;

 private:
  Sequence show_then_leave();
};

}  // namespace ks
