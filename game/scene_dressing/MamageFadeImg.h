#pragma once
// Hides its own object TimeToDisable seconds after each time it is shown.
#include "engine/component.h"

namespace ks {

class MamageFadeImg : public Component {
 public:
  std::string_view type_name() const override { return "MamageFadeImg"; }

  float TimeToDisable = 0.0f;

  void dump(nlohmann::json& entry) const override;

 protected:
  void on_enabled() override;

 private:
  Sequence hide_later();
};

}  // namespace ks
