#pragma once
// The classic splash: 2 s, then the remote-configuration object is shown; 2 s, then its advert
// switches are enabled (they copy the remote table once); 3.5 s, then the scene with build index 1
// loads in the background, replacing the splash, and the app-open advert is asked for under its switch.
#include "engine/component.h"
#include "game/scene_ref.h"

namespace ks {

class Splashscenescript : public Component {
 public:
  std::string_view type_name() const override { return "Splashscenescript"; }

  /// Carries the remote-configuration handler and the (disabled) advert switch holder.
  ObjRef Remote_Config;

  /// True from the splash until the profile controller of the menu consumes it.
  static inline bool isfromsplash = false;

  void dump(nlohmann::json& entry) const override;

 protected:
  void on_start() override;

 private:
  Sequence start_up();
  Sequence load_menu();
};

}  // namespace ks
