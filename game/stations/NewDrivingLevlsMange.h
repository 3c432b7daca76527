#pragma once
// A judging station of the newer driving levels, on a trigger volume the player's car (tagged
// "Player") drives into. Its flags say what it checks, tested in this order: the left indicator, a
// slow-down (above 60 km/h is a violation and costs a warning), or a deer crossing (its first child,
// the running deer, appears once). With no flag set it does nothing.
#include <string>

#include "engine/component.h"

namespace ks {

class NewDrivingLevlsMange : public Component {
 public:
  NewDrivingLevlsMange();
  std::string_view type_name() const override { return "NewDrivingLevlsMange"; }

  bool IsLeftTurnLvl = false;
  bool IsWalkThroughLvl = false;
  bool IsDeerRunningLvl = false;

  /// The followed banner with `message`, hidden 4 s later.
  void RuleFollowdFun(const std::string& message);
  /// The not-followed banner with `message`, and one warning used.
  void RuleNotFollowdFun(const std::string& message);

  void on_trigger_enter(Collider& other) override;
};

}  // namespace ks
