// The advert gateway and its simulated layer: availability, overlays on real time, rewarded
// callbacks, banners, the log of every request.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/ui.h"
#include "platform/ad_gateway.h"

namespace ks {
namespace {

// Drives the advert gateway inside a real engine whose game clock stands still, stepping it by
// sixtieths of a second and reading back overlay state, callback counts, banners and log text. The
// gateway is reached through static create, instance and destroy, so a test that needs other
// settings creates another one over the same engine. A request changes overlay() at once, while
// scene objects follow on the next frame, which is why single frames are run between steps. The
// parser test at the end needs neither engine nor gateway.
constexpr float kDt = 1.0f / 60.0f;
using Overlay = AdGateway::Overlay;

AdConfig config_of(AdConfig::Mode mode, float rate = 1.0f, uint64_t seed = 7) {
  AdConfig c;
  c.mode = mode;
  c.rate = rate;
  c.seed = seed;
  return c;
}

class AdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_reset();
    log_set_stderr(false);
    // Loaded at once rather than through a frame, because tests use active_scene() before they run
    // any.
    e.load_scene_now(e.register_scene("Menu", [](Scene&) {}));
    e.set_time_scale(0.0f);  // the game stops its clock behind the panels that ask for adverts
  }
  // The gateway is static and would outlive the test, so it goes here, while the engine member
  // still exists.
  void TearDown() override {
    AdGateway::destroy();
    log_set_stderr(true);
  }
  AdGateway& make(AdConfig c) { return AdGateway::create(c); }
  /// Runs frames for `seconds` of real time.
  void run(float seconds) {
    // Rounded, not truncated: 0.1 s is 6 frames, and a quotient of 5.9999 would otherwise lose
    // one. Spans under half a frame run nothing.
    const int frames = int(std::lround(seconds / kDt));
    for (int i = 0; i < frames; ++i) e.frame(kDt);
  }
  static std::vector<std::string> ad_lines() {
    std::vector<std::string> out;
    // rfind with position 0 can match only at the start, so this is a prefix test.
    for (auto& l : log_lines())
      if (l.text.rfind("ads: ", 0) == 0) out.push_back(l.text);
    return out;
  }
  Engine e;
};

TEST_F(AdTest, AbsentUntilCreatedAndAfterDestroyed) {
  EXPECT_EQ(AdGateway::instance(), nullptr);
  AdGateway& a = make(config_of(AdConfig::Mode::Always));
  EXPECT_EQ(AdGateway::instance(), &a);
  EXPECT_FALSE(a.is_debug());
  AdConfig debug = config_of(AdConfig::Mode::Never);
  debug.debug = true;
  AdGateway& b = make(debug);  // a second create replaces the first
  EXPECT_EQ(AdGateway::instance(), &b);
  EXPECT_TRUE(b.is_debug());
  EXPECT_NE(e.find_path("//AdLayer"), nullptr);
  AdGateway::destroy();
  EXPECT_EQ(AdGateway::instance(), nullptr);
  run(kDt);  // the overlay goes at the end of the frame
  EXPECT_EQ(e.find_path("//AdLayer"), nullptr);
  AdGateway::destroy();  // harmless when absent
}

TEST_F(AdTest, RewardedCallsExactlyOneOfItsCallbacks) {
  struct Case {
    const char* name;
    AdConfig config;
    float close_at;  // real seconds after the request the player presses close; < 0: never
    // Picks the callback whose count must end at 1: the reward if true, the failure if false.
    bool rewarded;
    bool failed_at_once;
  };
  const Case cases[] = {
      {"watched to the end", config_of(AdConfig::Mode::Always), -1.0f, true, false},
      {"closed after it paid", config_of(AdConfig::Mode::Always), 3.5f, true, false},
      {"closed before it paid", config_of(AdConfig::Mode::Always), 1.0f, false, false},
      {"none available", config_of(AdConfig::Mode::Never), -1.0f, false, true},
      {"fill rate 0", config_of(AdConfig::Mode::Rate, 0.0f), -1.0f, false, true},
      {"fill rate 1", config_of(AdConfig::Mode::Rate, 1.0f), -1.0f, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdGateway& ads = make(c.config);
    int rewards = 0, fails = 0;
    // Both lambdas refer to this iteration's counters, so the advert has to be over before the
    // iteration ends; the long run below sees to that.
    ads.ShowRewarded([&] { ++rewards; }, [&] { ++fails; });
    EXPECT_EQ(fails, c.failed_at_once ? 1 : 0) << "onFailed runs inside the call only when nothing can show";
    EXPECT_EQ(rewards, 0) << "never inside the caller's call";
    EXPECT_EQ(ads.overlay(), c.failed_at_once ? Overlay::None : Overlay::Rewarded);

    if (c.close_at >= 0.0f) {
      run(c.close_at);
      ads.close();
      EXPECT_EQ(ads.overlay(), Overlay::None);
      // Closed at 1 s the sum is still 0, as the failure is not reported inside close() but
      // afterwards; closed at 3.5 s it is already 1 from the reward.
      EXPECT_EQ(rewards + fails, c.rewarded ? 1 : 0) << "a late close changes nothing once paid";
      run(kDt);
    } else if (c.rewarded) {
      // Stops 6 frames short of the paying moment; the 12 frames after that end 6 past it, so
      // frame rounding cannot decide the result.
      run(AdGateway::kRewardWatchSeconds - 0.1f);
      EXPECT_EQ(rewards, 0) << "not before it has been watched";
      run(0.2f);
      EXPECT_EQ(rewards, 1);
    }
    // Long enough for the overlay to close itself, and for a wrong second callback to show up in
    // the counts.
    run(AdGateway::kFullscreenSeconds + 1.0f);
    EXPECT_EQ(rewards, c.rewarded ? 1 : 0);
    EXPECT_EQ(fails, c.rewarded ? 0 : 1);
    EXPECT_EQ(ads.overlay(), Overlay::None);
  }
}

TEST_F(AdTest, InterstitialsRunOnRealTimeAndCloseThemselves) {
  struct Case {
    const char* name;
    AdConfig::Mode mode;
    bool loading;
    bool expect_advert;
  };
  const Case cases[] = {
      {"at once", AdConfig::Mode::Always, false, true},
      {"after loading", AdConfig::Mode::Always, true, true},
      {"none ready", AdConfig::Mode::Never, false, false},
      {"loading, none ready", AdConfig::Mode::Never, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdGateway& ads = make(config_of(c.mode));
    if (c.loading) {
      ads.ShowInterstitialWithLoading();
      EXPECT_EQ(ads.overlay(), Overlay::Loading) << "the loading overlay shows either way";
      run(AdGateway::kLoadingSeconds - 0.1f);
      EXPECT_EQ(ads.overlay(), Overlay::Loading);
      ads.close();  // the loading overlay has no close button
      EXPECT_EQ(ads.overlay(), Overlay::Loading);
      run(0.2f);
    } else {
      ads.ShowInterstitial();
    }
    EXPECT_EQ(ads.overlay(), c.expect_advert ? Overlay::Interstitial : Overlay::None);
    if (!c.expect_advert) continue;
    // After loading, the advert has already been up for about 0.1 s, so this ends 0.1 s before its
    // close, against 0.2 s when shown at once. The 0.4 s below passes the end in both cases.
    run(AdGateway::kFullscreenSeconds - 0.2f);
    EXPECT_EQ(ads.overlay(), Overlay::Interstitial);
    // A request that restarted the timer or queued another advert would leave an overlay up at the
    // next check.
    ads.ShowInterstitial();  // one at a time
    run(0.4f);
    EXPECT_EQ(ads.overlay(), Overlay::None) << "closed itself although game time stands still";
  }
  // Exact comparison is fine: at time scale 0 each frame adds nothing.
  EXPECT_EQ(e.time().time, 0.0);
}

TEST_F(AdTest, FullscreenOverlayTakesThePointerUntilItsCloseButton) {
  UiSystem ui;
  GameObject& canvas = ui::make_canvas(*e.active_scene(), "MenuCanvas", 0);
  // Under the rectangle banner's place at the left edge.
  Button& play = ui::make_button(canvas, "PlayBtn", Vec2(0.0f, 0.5f), Vec2(100.0f, 0.0f), Vec2(100.0f, 50.0f), "Play");
  int plays = 0;
  play.on_click_add([&] { ++plays; });

  AdGateway& ads = make(config_of(AdConfig::Mode::Always));
  ads.ShowBanner(2);  // banners are drawn over the game but never take its presses
  EXPECT_TRUE(ui.click(play.object()));
  EXPECT_EQ(plays, 1);

  ads.ShowAppOpen();
  run(kDt);
  GameObject* close = e.find_path("//AdClose");
  ASSERT_NE(close, nullptr);
  EXPECT_TRUE(close->active_in_hierarchy());
  // The return value is left unchecked, since only the button's own count matters here.
  ui.click(play.object());
  EXPECT_EQ(plays, 1) << "the advert is on top of the game's button";
  EXPECT_TRUE(ui.click(*close));
  EXPECT_EQ(ads.overlay(), Overlay::None);
  // overlay() changes within the click, but the button object is hidden by the next frame. It is
  // hidden, not destroyed, so the pointer stays usable.
  run(kDt);
  EXPECT_FALSE(close->active_in_hierarchy());
  EXPECT_TRUE(ui.click(play.object()));
  EXPECT_EQ(plays, 2);
  // Done here rather than left to TearDown, because `ui` is a local and is gone by then.
  AdGateway::destroy();
  run(kDt);
}

TEST_F(AdTest, BannersShowInTheirSlotsWhenAvailable) {
  AdGateway& ads = make(config_of(AdConfig::Mode::Always));
  for (int s = 0; s < AdGateway::kSlotCount; ++s) ads.ShowBanner(s);
  run(kDt);
  for (int s = 0; s < AdGateway::kSlotCount; ++s) {
    EXPECT_TRUE(ads.banner_shown(s));
    GameObject* b = e.find_path("//AdBanner" + std::to_string(s));
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->active_in_hierarchy()) << "slot " << s;
  }
  EXPECT_EQ(ads.describe(), "banners 0,1,2,3; overlay none");
  ads.HideBanner(2);
  EXPECT_FALSE(ads.banner_shown(2));
  // The lookup still finds the banner after hiding: the object stays in the scene, switched off.
  EXPECT_FALSE(e.find_path("//AdBanner2")->active_self());
  ads.HideAllBanners();
  for (int s = 0; s < AdGateway::kSlotCount; ++s) EXPECT_FALSE(ads.banner_shown(s));
  // 4 and -1 lie just outside the valid slots 0 to 3, and must be ignored rather than used as an
  // index.
  ads.ShowBanner(4);
  ads.ShowBanner(-1);
  EXPECT_FALSE(ads.banner_shown(4));

  AdGateway& none = make(config_of(AdConfig::Mode::Never));
  none.ShowBanner(0);
  EXPECT_FALSE(none.banner_shown(0));
  EXPECT_EQ(none.describe(), "banners none; overlay none");
}

TEST_F(AdTest, EveryRequestIsOneLogLineNamingItsOperationAndSlot) {
  AdGateway& ads = make(config_of(AdConfig::Mode::Never));
  // Reset after creation, so that the list compared below starts with the first request.
  log_reset();
  log_set_stderr(false);
  ads.HideAllBanners();
  ads.ShowBanner(0);
  ads.ShowBanner(7);
  ads.HideBanner(2);
  ads.ShowInterstitial();
  ads.ShowInterstitialWithLoading();
  // Lets the loading overlay finish first, so its closing line comes before the rewarded request.
  run(AdGateway::kLoadingSeconds + 0.1f);
  // With nothing available onFailed is due at once, so an empty callback must be tolerated.
  ads.ShowRewarded({}, {});
  ads.ShowAppOpen();
  const std::vector<std::string> want = {
      "ads: HideAllBanners",
      "ads: ShowBanner slot 0 (left) -> not available",
      "ads: ShowBanner slot 7 (no such slot)",
      "ads: HideBanner slot 2 (rectangle)",
      "ads: ShowInterstitial -> not available",
      "ads: ShowInterstitialWithLoading -> not available",
      "ads: loading shown",
      "ads: loading closed (loaded, no advert available)",
      "ads: ShowRewarded -> not available",
      "ads: ShowAppOpen -> not available",
  };
  // Comparing whole lists also catches extra, missing or reordered lines.
  EXPECT_EQ(ad_lines(), want);

  AdGateway& yes = make(config_of(AdConfig::Mode::Always));
  log_reset();
  log_set_stderr(false);
  yes.ShowBanner(3);
  yes.ShowBanner(3);
  yes.ShowRewarded([] {}, [] {});
  yes.ShowInterstitial();
  // Past the paying moment but before the advert ends by itself, so the log has the reward first
  // and then a close by the player.
  run(AdGateway::kRewardWatchSeconds + 0.1f);
  yes.close();
  const std::vector<std::string> want_yes = {
      "ads: ShowBanner slot 3 (top)",
      "ads: ShowBanner slot 3 (top) -> already shown",
      "ads: ShowRewarded",
      "ads: rewarded shown",
      "ads: ShowInterstitial -> skipped, rewarded showing",
      "ads: reward earned",
      "ads: rewarded closed (by the player)",
  };
  EXPECT_EQ(ad_lines(), want_yes);
}

TEST_F(AdTest, FillRateDrawsFromItsOwnSeededGenerator) {
  // Each call creates a new gateway, which starts its generator again from the seed.
  auto draws = [&](uint64_t seed) {
    AdGateway& ads = make(config_of(AdConfig::Mode::Rate, 0.5f, seed));
    std::string pattern;
    for (int i = 0; i < 64; ++i) {
      ads.ShowBanner(0);
      pattern += ads.banner_shown(0) ? '1' : '0';
      // Hidden again so that the next ShowBanner is a new draw; a banner left up would read as 1
      // from then on.
      ads.HideBanner(0);
    }
    return pattern;
  };
  // A copy of the game's generator. If the 64 draws had used the shared one, the two next() values
  // would differ.
  Random game_before = rng();
  const std::string a = draws(11);
  EXPECT_EQ(rng().next(), game_before.next()) << "adverts must not shift the game's random choices";
  EXPECT_EQ(draws(11), a) << "the same seed gives the same adverts";
  EXPECT_NE(draws(12), a);
  const auto ones = std::count(a.begin(), a.end(), '1');
  // About 32 of 64 are expected with a standard deviation of 4, so 17 to 47 allows nearly four
  // either way. The seed is fixed, so the result does not vary between runs.
  EXPECT_GT(ones, 16);
  EXPECT_LT(ones, 48);
}

TEST(AdModeTest, ParsesTheAdsOption) {
  struct Case {
    const char* text;
    bool ok;
    AdConfig::Mode mode;
    float rate;
  };
  // Both ends of 0 to 1 are accepted, the words are case-sensitive and trailing characters are
  // refused. "nan" needs its own case because it compares false with either bound.
  const Case cases[] = {
      {"always", true, AdConfig::Mode::Always, 1.0f}, {"never", true, AdConfig::Mode::Never, 1.0f},
      {"0.25", true, AdConfig::Mode::Rate, 0.25f},    {"1", true, AdConfig::Mode::Rate, 1.0f},
      {"0", true, AdConfig::Mode::Rate, 0.0f},        {"", false, AdConfig::Mode::Always, 1.0f},
      {"1.5", false, AdConfig::Mode::Always, 1.0f},   {"-0.1", false, AdConfig::Mode::Always, 1.0f},
      {"0.5x", false, AdConfig::Mode::Always, 1.0f},  {"Always", false, AdConfig::Mode::Always, 1.0f},
      {"nan", false, AdConfig::Mode::Always, 1.0f},
  };
  for (const Case& c : cases) {
    // Fresh for each case: a refused text must leave the defaults, Always and 1, untouched.
    AdConfig cfg;
    EXPECT_EQ(parse_ad_mode(c.text, cfg), c.ok) << c.text;
    EXPECT_EQ(cfg.mode, c.mode) << c.text;
    EXPECT_FLOAT_EQ(cfg.rate, c.rate) << c.text;
  }
}

}  // namespace
}  // namespace ks
