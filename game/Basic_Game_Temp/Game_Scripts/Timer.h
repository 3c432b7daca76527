#pragma once
// The countdown of timed classic levels. While enabled it counts the level's time down in game time
// (so it stands still behind the pause and completed panels and crawls after a failure), shows it as
// minutes and seconds, fails the level once when it runs out, and after every 60 s of counting offers
// the gameplay interstitial: a notice for 3 s, then the advert, with all sound paused for 0.5 s.
#include <nlohmann/json_fwd.hpp>

#include "engine/component.h"
#include "engine/ui.h"
#include "game/scene_ref.h"

namespace ks {

class Timer : public Component {
 public:
  Timer();
  ~Timer() override;
  std::string_view type_name() const override { return "Timer"; }

  /// The timer enabled last, or nullptr.
  static inline Timer* Instance = nullptr;
  /// Seconds left.
  float totalTimeSec = 0.0f;
  Ref<Text> TimeText;
  /// Counting allowed; set whenever a timer is enabled.
  static inline bool TimeTicking = false;
  /// Seconds counted since the last advert offer.
  float adElapsedTime = 0.0f;
  /// The time ran out and the failure was reported.
  bool TimeOver = false;

  /// The periodic advert offer (skipped behind a panel; the 60 s restart either way).
  void ShowInterstitialAd();
  void HideTimeImage();
  void UnpauseAudio();

  void on_update() override;
  void dump(nlohmann::json& entry) const override;

 protected:
  void on_enabled() override;

 private:
  void show_time();
};

}  // namespace ks
