#pragma once
// Keeps its object turned to face the player's car: the active player vehicle of the vehicle package.
// The car is looked up at start and, while there is none yet (the player takes control of a car only
// once the seat belt is fastened), again each frame until one answers.
#include "engine/component.h"
#include "game/scene_ref.h"

namespace ks {

class LookAt : public Component {
 public:
  std::string_view type_name() const override { return "LookAt"; }

  ObjRef target;

  void on_update() override;
  /// "looking_at": the target's name, "" without one.
  void dump(nlohmann::json& entry) const override;

 protected:
  void on_start() override;

 private:
  void find_target();
};

}  // namespace ks
