#pragma once
// Loads the scene with build index 1 as soon as its own scene starts.
#include "engine/component.h"

namespace ks {

class SceneLoad : public Component {
 public:
  std::string_view type_name() const override { return "SceneLoad"; }

 protected:
  void on_start() override;
};

}  // namespace ks
