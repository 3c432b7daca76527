#pragma once
// Drives a panel's open and close animation: shown sets the animator's flag "open" (and clears
// "close"), hidden the reverse.
#include "engine/component.h"

namespace ks {

class panelcondition : public Component {
 public:
  std::string_view type_name() const override { return "panelcondition"; }

 protected:
  void on_enabled() override;
  void on_disabled() override;
};

}  // namespace ks
