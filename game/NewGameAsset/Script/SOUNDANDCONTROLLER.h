#pragma once
// The settings panel of the second generation: the driving control type (touch buttons, tilt,
// steering wheel) and the sound and music sliders. The very first start selects touch buttons and
// stores 0.3 for both sliders ("f" then reads 1); later starts show the stored values and leave the
// control type to ControlSettings, which is not saved.
#include "engine/component.h"
#include "engine/ui.h"
#include "game/scene_ref.h"

namespace ks {

class SOUNDANDCONTROLLER : public Component {
 public:
  SOUNDANDCONTROLLER();
  ~SOUNDANDCONTROLLER() override;
  std::string_view type_name() const override { return "SOUNDANDCONTROLLER"; }

  /// Control buttons: child 0 the unselected look, child 1 the selected one.
  ObjRef ARROW, TILT, STEERING;
  Ref<Slider> SOUND;
  Ref<Slider> MUSIC;
  static inline SOUNDANDCONTROLLER* scontrol = nullptr;

  /// 0 touch buttons, 1 tilt, 2 steering wheel; any other value changes nothing.
  void CONTROLLER(int TYPE);
  void setmusic();
  void SETSOUND() {}

  void dump(nlohmann::json& entry) const override;

 protected:
  void on_start() override;
};

}  // namespace ks
