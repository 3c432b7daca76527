#pragma once
// Carries the rectangle banner while it is enabled: enabling asks for banner slot 2 under
// `rectangular_banner`; disabling hides slot 2 whatever the switch says, so a banner never outlives
// the panel that showed it.
#include "engine/component.h"

namespace ks {

class Ad_Show : public Component {
 public:
  std::string_view type_name() const override { return "Ad_Show"; }

 protected:
  void on_enabled() override;
  void on_disabled() override;
};

}  // namespace ks
