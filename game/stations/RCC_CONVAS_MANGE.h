#pragma once
// On the panel of on-screen driving controls: references to its four buttons for the scene. No
// behaviour of its own.
#include "engine/component.h"
#include "game/scene_ref.h"

namespace ks {

class RCC_CONVAS_MANGE : public Component {
 public:
  std::string_view type_name() const override { return "RCC_CONVAS_MANGE"; }

  ObjRef Racebtn;
  ObjRef BrakeBtn;
  ObjRef Leftbtn;
  ObjRef Rightbtn;
};

}  // namespace ks
