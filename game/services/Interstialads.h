#pragma once
// A short-lived notice around an advert: hides its own object 2 s after it is enabled, through two
// chained scheduled steps of 1 s each ("Interstial_Step1" schedules "Interstial_Step2"). Scheduled
// calls outlive a deactivation, so hiding the object early leaves the second step to hide it again.
// No advert is requested.
#include "engine/component.h"

namespace ks {

class Interstialads : public Component {
 public:
  Interstialads();
  std::string_view type_name() const override { return "Interstialads"; }

 protected:
  void on_enabled() override;
};

}  // namespace ks
