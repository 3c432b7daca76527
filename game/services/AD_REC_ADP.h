#pragma once
// Silences the game around a rewarded advert: 1 s after it is enabled all game audio pauses, 0.5 s
// later it resumes, and 0.5 s after that the component's own object hides. The waits are game time,
// so they stand still while the game is stopped behind a panel. No advert is requested.
#include "engine/component.h"

namespace ks {

class AD_REC_ADP : public Component {
 public:
  std::string_view type_name() const override { return "AD_REC_ADP"; }

 protected:
  void on_enabled() override;

 private:
  Sequence quiet_then_hide();
};

}  // namespace ks
