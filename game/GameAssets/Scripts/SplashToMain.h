#pragma once
// On the splash overlay: each time it is shown before the menu load has been decided, it hides
// itself 3 s later and, once the profile is done (`SplashScene::ss->reward`), opens the
// daily-reward panel a single time.
#include "engine/component.h"

namespace ks {

class SplashToMain : public Component {
 public:
  SplashToMain();
  std::string_view type_name() const override { return "SplashToMain"; }
  void end();

 protected:
  void on_enabled() override;
};

}  // namespace ks
