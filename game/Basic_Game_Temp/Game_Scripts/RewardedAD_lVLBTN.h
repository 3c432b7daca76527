#pragma once
// On a level button: a rewarded advert opens the button for one play. Nothing is saved; the next
// menu start lays the buttons out from the counters again and clears IsFrom_Rewarded, and while that
// flag is set the level controller raises no counter and hides its "Next" button.
#include <cstdint>

#include "engine/component.h"

namespace ks {

class RewardedAD_lVLBTN : public Component {
 public:
  RewardedAD_lVLBTN();
  std::string_view type_name() const override { return "RewardedAD_lVLBTN"; }

  /// Nothing reads it.
  int32_t num = 0;

  /// Asks for the rewarded advert, or shows the menu's "no advert" notice when the switch is off.
  void SHOWREWARDED();
  /// Opens this component's own button for one play.
  void RewardGiven();

  void dump(nlohmann::json& entry) const override;
};

}  // namespace ks
