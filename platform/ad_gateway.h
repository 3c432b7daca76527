#pragma once
// The single access point for adverts: one process-wide instance that may be absent (the game runs
// without adverts then; every caller tests instance() first).
//
// Behind it sits a simulated advert layer, drawn as UI on a canvas above everything else in the
// persistent scene:
//   - banners: four slots (0 left, 1 right, 2 rectangle, 3 top), labelled rectangles that do not take
//     the pointer;
//   - interstitial and app-open adverts: a full-screen overlay that takes the pointer until the player
//     presses its close button ("AdClose") or it closes itself after kFullscreenSeconds;
//   - ShowInterstitialWithLoading: a loading overlay for kLoadingSeconds, then the interstitial if one
//     was available;
//   - rewarded adverts: the same overlay; once watched for kRewardWatchSeconds the reward is earned and
//     onReward runs; closing it before then counts as not watched and onFailed runs. When no advert
//     is available onFailed runs at once, inside ShowRewarded.
// Adverts run on real time (unscaled frame time): the game stops its own time behind the panels that
// request them. Availability follows the AdConfig, drawn from a generator of its own so that adverts
// never shift the game's random choices. Callbacks other than the at-once onFailed run on the main
// thread in the frame's late phase, never inside the caller's own call; components hand their
// callbacks over with ShowRewarded(owner, ...), which drops them once the owner is gone.
// Every request is one log line naming the operation and slot ("ads: ShowBanner slot 2 (rectangle)",
// "ads: ShowRewarded -> not available"); what the overlay does afterwards is logged too.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace ks {

class Component;

struct AdConfig {
  enum class Mode { Always, Never, Rate };
  Mode mode = Mode::Always;
  float rate = 1.0f;  ///< with Mode::Rate, the chance that a requested advert is available
  uint64_t seed = 1;
  bool debug = false;  ///< the game logs the advert status when this is set
  /// The layer takes its unit identifiers from remote configuration (this one keeps its own).
  bool remote_units = false;
};

/// Reads an --ads value: "always", "never" or a fill rate from 0 to 1 ("0.25"); false (config
/// unchanged) on anything else.
bool parse_ad_mode(std::string_view text, AdConfig& config);

class AdGateway {
 public:
  static constexpr int kSlotCount = 4;
  static constexpr float kLoadingSeconds = 1.0f;
  static constexpr float kFullscreenSeconds = 5.0f;
  static constexpr float kRewardWatchSeconds = 3.0f;

  /// The gateway, or nullptr when the game runs without adverts.
  static AdGateway* instance();
  /// Makes the gateway (replacing one that exists); call it once the engine is running.
  static AdGateway& create(AdConfig config);
  /// Removes the gateway and its overlay (before the engine goes).
  static void destroy();

  AdGateway(const AdGateway&) = delete;
  AdGateway& operator=(const AdGateway&) = delete;

  // ---- the operations the game calls (no result; nobody waits) ----
  void ShowBanner(int slot);
  void HideBanner(int slot);
  void HideAllBanners();
  /// At once if one is available.
  void ShowInterstitial();
  /// A short loading overlay, then the interstitial if one is available.
  void ShowInterstitialWithLoading();
  /// onReward once the advert has been watched; onFailed at once when none is available, or later
  /// when the player closes it before it has paid. Exactly one of them runs per request.
  void ShowRewarded(std::function<void()> onReward, std::function<void()> onFailed);
  /// The same for a component's callbacks: they hold a handle on `owner` and are dropped once it is
  /// gone (a scene replaced while the advert plays). Components use this form.
  void ShowRewarded(const Component& owner, std::function<void()> onReward, std::function<void()> onFailed);
  void ShowAppOpen();
  bool is_debug() const;
  /// Whether the layer takes its unit identifiers from remote configuration; the remote handler
  /// then waits for remote_defaults_added before it starts.
  bool uses_remote_config() const;
  /// Set by the layer once it has put its default identifiers into the remote handler's defaults.
  static inline bool remote_defaults_added = false;

  // ---- the simulated layer, as the player sees it ----
  enum class Overlay { None, Loading, Interstitial, Rewarded, AppOpen };
  bool banner_shown(int slot) const;
  Overlay overlay() const;
  /// Real seconds the current overlay has been open.
  float overlay_seconds() const;
  /// The close button: ends a full-screen advert (the loading overlay has none).
  void close();
  const AdConfig& config() const;
  /// "left", "right", "rectangle", "top", or "no such slot".
  static const char* slot_name(int slot);
  static const char* overlay_name(Overlay o);
  /// The layer's state in one line, for the log: "banners 0,3; overlay interstitial".
  std::string describe() const;

 private:
  struct Impl;
  explicit AdGateway(AdConfig config);
  ~AdGateway();
  std::unique_ptr<Impl> m;
};

}  // namespace ks
