#pragma once
// The hard-brake button: the level's car gets linear and angular drag 5 for at most 2 s, then its
// normal 0.05 / 0.1 again (sooner when the button is released). Works on the selected car of
// Game_Manager::_Instance.
#include "engine/component.h"
#include "engine/sequence.h"

namespace ks {

class Brake : public Component {
 public:
  Brake();
  std::string_view type_name() const override { return "Brake"; }

  void brake_down();
  void brake_up();

 private:
  Sequence release_later();
};

}  // namespace ks
