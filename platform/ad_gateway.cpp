#include "platform/ad_gateway.h"

#include "engine/ref.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/ui.h"

namespace ks {

// Leaves config alone until the whole text has passed, so a bad value cannot half-change it.
// "0.25" gives Rate with 0.25; "1.5" is out of range, and "0.5x" fails because the number must end
// where the text does.
bool parse_ad_mode(std::string_view text, AdConfig& config) {
  if (text == "always") {
    config.mode = AdConfig::Mode::Always;
    return true;
  }
  if (text == "never") {
    config.mode = AdConfig::Mode::Never;
    return true;
  }
  float rate = 0.0f;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, rate);
  // from_chars also accepts "nan" and "inf", which the finite test turns away.
  if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(rate) || rate < 0.0f || rate > 1.0f)
    return false;
  config.mode = AdConfig::Mode::Rate;
  config.rate = rate;
  return true;
}

namespace {

AdGateway* g_instance = nullptr;

constexpr int kCanvasOrder = 32000;  // above every canvas the game makes

// Where each banner slot sits on the 1280x720 canvas: top corners, top centre, and the rectangle
// at the left edge, clear of the panels' buttons in the middle.
struct SlotLayout {
  // A fraction of the canvas, with y = 1 at the top.
  Vec2 anchor;
  Vec2 position;
  Vec2 size;
};
// Indexed by slot number, so the order has to match slot_name.
constexpr std::array<SlotLayout, AdGateway::kSlotCount> kSlots{{
    {{0.0f, 1.0f}, {0.0f, 0.0f}, {320.0f, 50.0f}},
    {{1.0f, 1.0f}, {0.0f, 0.0f}, {320.0f, 50.0f}},
    {{0.0f, 0.5f}, {16.0f, 0.0f}, {300.0f, 250.0f}},
    {{0.5f, 1.0f}, {0.0f, 0.0f}, {320.0f, 50.0f}},
}};

// Guards the arrays indexed by slot, since the public calls accept any int.
bool valid_slot(int slot) { return slot >= 0 && slot < AdGateway::kSlotCount; }

}  // namespace

// The layer is a System so that it counts real time and delivers callbacks in the late phase of
// every frame, whatever the game's time scale.
struct AdGateway::Impl : System {
  explicit Impl(AdConfig c) : config(c), random(c.seed) {}

  AdConfig config;
  Random random;
  // The engine this layer registered with, null when none was running; detach compares it with the
  // current one.
  Engine* attached = nullptr;

  // What the game asked for; shown_banners below is what the objects show.
  std::array<bool, kSlotCount> banners{};
  Overlay overlay = Overlay::None;
  float overlay_time = 0.0f;
  bool interstitial_after_loading = false;
  bool reward_paid = false;
  std::function<void()> on_reward;
  std::function<void()> on_failed;
  // Callbacks waiting for the late phase.
  std::vector<std::function<void()>> due;
  // The batch being called now. As a member it lets both vectors reuse their storage from swap to
  // swap.
  std::vector<std::function<void()>> running;

  // The overlay objects (built when the engine is there) and what they show now.
  ObjectHandle root;
  std::array<ObjectHandle, kSlotCount> banner_objects;
  ObjectHandle fullscreen;
  ObjectHandle loading;
  Text* title = nullptr;
  Text* countdown = nullptr;
  std::array<bool, kSlotCount> shown_banners{};
  Overlay shown_overlay = Overlay::None;
  // -1 equals no real countdown value, so the next sync writes the text.
  int shown_seconds = -1;

  // Decides one request. Only a rate strictly between 0 and 1 draws a number, and callers rule out
  // an open overlay or a shown banner first, so a request skipped that way does not shift the
  // seeded sequence.
  bool available() {
    switch (config.mode) {
      case AdConfig::Mode::Always: return true;
      case AdConfig::Mode::Never: return false;
      case AdConfig::Mode::Rate:
        if (config.rate >= 1.0f) return true;
        if (config.rate <= 0.0f) return false;
        return random.value() < config.rate;
    }
    return false;
  }

  // Starts an overlay at zero time and unpaid. It does not test for one already open: the requests
  // do that, and the step from loading to interstitial relies on replacing it.
  void open(Overlay o) {
    overlay = o;
    overlay_time = 0.0f;
    reward_paid = false;
    log_info("ads: {} shown", overlay_name(o));
    state_changed();
  }

  // Drops both callbacks, so one that still has to run must be moved to `due` before this call.
  // The log line comes first because it needs the overlay's name.
  void end_overlay(const char* why) {
    log_info("ads: {} closed ({})", overlay_name(overlay), why);
    overlay = Overlay::None;
    overlay_time = 0.0f;
    on_reward = nullptr;
    on_failed = nullptr;
    state_changed();
  }

  void state_changed() {
    if (config.debug && g_instance) log_info("ads: state {}", g_instance->describe());
  }

  // The order matters: passing time may make a callback due, the callback runs in the same frame,
  // and the view is synced last so that an overlay opened by a callback shows at once.
  void late_phase() override {
    if (overlay != Overlay::None) advance(engine().time().unscaled_delta);
    if (!due.empty()) {
      // Swapped out first: a callback may ask for another advert, which queues into `due` again.
      running.swap(due);
      for (auto& fn : running)
        if (fn) fn();
      running.clear();
    }
    sync_view();
  }

  void advance(float dt) {
    overlay_time += dt;
    switch (overlay) {
      case Overlay::Loading:
        if (overlay_time >= kLoadingSeconds) {
          if (interstitial_after_loading) {
            // open resets the clock, so the interstitial gets its full 5 s; time past the loading
            // second is not carried over.
            open(Overlay::Interstitial);
          } else {
            end_overlay("loaded, no advert available");
          }
        }
        break;
      case Overlay::Rewarded:
        // Pays once, at 3 s, while the advert stays open until 5 s. This must come before the
        // fallthrough: a single 6 s frame passes both limits, and end_overlay would otherwise
        // discard on_reward before it was queued.
        if (!reward_paid && overlay_time >= kRewardWatchSeconds) {
          reward_paid = true;
          log_info("ads: reward earned");
          due.push_back(std::move(on_reward));
          // A moved-from std::function is in an unspecified state, so it is emptied explicitly.
          on_reward = nullptr;
          on_failed = nullptr;
        }
        [[fallthrough]];
      case Overlay::Interstitial:
      case Overlay::AppOpen:
        if (overlay_time >= kFullscreenSeconds) end_overlay("timed out");
        break;
      case Overlay::None: break;
    }
  }

  // The loading overlay cannot be closed. A rewarded advert closed at 2 s queues on_failed for the
  // late phase; closed at 4 s it has already paid and simply ends.
  void close() {
    switch (overlay) {
      case Overlay::None:
      case Overlay::Loading: return;
      case Overlay::Rewarded:
        if (!reward_paid) {
          log_info("ads: rewarded closed before it was watched -> failed");
          due.push_back(std::move(on_failed));
        }
        break;
      case Overlay::Interstitial:
      case Overlay::AppOpen: break;
    }
    end_overlay("by the player");
    sync_view();
  }

  // ---- the view ----

  void build_view() {
    Scene& scene = engine().persistent_scene();
    GameObject& canvas = ui::make_canvas(scene, "AdLayer", kCanvasOrder);
    root = canvas.handle();
    for (int s = 0; s < kSlotCount; ++s) {
      const SlotLayout& l = kSlots[size_t(s)];
      Image& banner = ui::make_image(canvas, fmt::format("AdBanner{}", s), l.anchor, l.position, l.size,
                                     Vec4(0.98f, 0.82f, 0.25f, 0.92f));
      banner.raycast_target = false;  // a stand-in banner must not eat the presses meant for the game
      Text& label =
          ui::make_text(banner.object(), "Text", Vec2(0.5f), Vec2(0.0f), l.size,
                        fmt::format("{}AD - {} banner (slot {})", config.debug ? "TEST " : "", slot_name(s), s), 18.0f);
      label.color = Vec4(0.1f, 0.1f, 0.1f, 1.0f);
      label.raycast_target = false;
      banner.object().set_active(false);
      banner_objects[size_t(s)] = banner.object().handle();
    }

    GameObject& full = ui::make_panel(canvas, "AdFullscreen", Vec4(0.05f, 0.06f, 0.12f, 0.97f));
    title = &ui::make_text(full, "Title", Vec2(0.5f), Vec2(0.0f, 60.0f), Vec2(900.0f, 80.0f), "ADVERT", 48.0f);
    title->raycast_target = false;
    countdown = &ui::make_text(full, "Countdown", Vec2(0.5f), Vec2(0.0f, -30.0f), Vec2(900.0f, 50.0f), "", 26.0f);
    countdown->raycast_target = false;
    Button& x = ui::make_button(full, "AdClose", Vec2(1.0f, 1.0f), Vec2(-70.0f, -50.0f), Vec2(110.0f, 60.0f), "Close",
                                Vec4(0.85f, 0.85f, 0.9f, 1.0f));
    x.on_click_add([] {
      if (g_instance) g_instance->close();
    });
    full.set_active(false);
    fullscreen = full.handle();

    GameObject& load = ui::make_panel(canvas, "AdLoading", Vec4(0.0f, 0.0f, 0.0f, 0.85f));
    Text& lt = ui::make_text(load, "Text", Vec2(0.5f), Vec2(0.0f), Vec2(700.0f, 60.0f), "Loading advert...", 32.0f);
    lt.raycast_target = false;
    load.set_active(false);
    loading = load.handle();
  }

  void sync_view() {
    if (!root.is_valid()) return;
    for (int s = 0; s < kSlotCount; ++s) {
      if (shown_banners[size_t(s)] == banners[size_t(s)]) continue;
      shown_banners[size_t(s)] = banners[size_t(s)];
      if (GameObject* o = banner_objects[size_t(s)].get()) o->set_active(banners[size_t(s)]);
    }
    const bool full = overlay == Overlay::Interstitial || overlay == Overlay::Rewarded || overlay == Overlay::AppOpen;
    if (overlay != shown_overlay) {
      shown_overlay = overlay;
      shown_seconds = -1;
      if (GameObject* o = fullscreen.get()) o->set_active(full);
      if (GameObject* o = loading.get()) o->set_active(overlay == Overlay::Loading);
      if (full && title) {
        const char* kind = overlay == Overlay::Rewarded  ? "REWARDED ADVERT"
                           : overlay == Overlay::AppOpen ? "APP-OPEN ADVERT"
                                                         : "ADVERT";
        title->set_text(config.debug ? fmt::format("TEST {}", kind) : std::string(kind));
      }
    }
    if (!full || !countdown) return;
    // Texts change once a second, not every frame.
    const int left = int(std::ceil(kFullscreenSeconds - overlay_time));
    if (left == shown_seconds) return;
    shown_seconds = left;
    if (overlay == Overlay::Rewarded && !reward_paid) {
      countdown->set_text(fmt::format("Reward in {} s", int(std::ceil(kRewardWatchSeconds - overlay_time))));
    } else if (overlay == Overlay::Rewarded) {
      countdown->set_text(fmt::format("Reward earned - closes in {} s", left));
    } else {
      countdown->set_text(fmt::format("Closes in {} s", left));
    }
  }

  // Registering as a system is what makes the clock run: without an engine late_phase is not
  // called, though requests still change the state.
  void attach() {
    if (!has_engine()) {
      log_warning("ads: no engine running: the advert layer shows nothing and never closes");
      return;
    }
    attached = &engine();
    attached->add_system(this);
    build_view();
  }

  // Does nothing unless the engine it joined is still the running one. The system has to be
  // removed before Impl is deleted, or the engine would keep calling a dead object.
  void detach() {
    if (!attached || !has_engine() || &engine() != attached) return;
    attached->remove_system(this);
    if (GameObject* o = root.get()) attached->destroy(*o);
  }
};

// ---- instance ----

AdGateway::AdGateway(AdConfig config) : m(std::make_unique<Impl>(config)) {}
// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
AdGateway::~AdGateway() = default;

AdGateway* AdGateway::instance() { return g_instance; }

AdGateway& AdGateway::create(AdConfig config) {
  destroy();
  g_instance = new AdGateway(config);
  g_instance->m->attach();
  const char* mode = config.mode == AdConfig::Mode::Always  ? "always"
                     : config.mode == AdConfig::Mode::Never ? "never"
                                                            : "rate";
  if (config.mode == AdConfig::Mode::Rate)
    log_info("ads: gateway ready (fill rate {}, seed {}{})", config.rate, config.seed, config.debug ? ", debug" : "");
  else
    log_info("ads: gateway ready (adverts {}{})", mode, config.debug ? ", debug" : "");
  return *g_instance;
}

// Clears g_instance first, so code that asks during the teardown already finds no gateway.
// Callbacks that have not run yet are dropped with it.
void AdGateway::destroy() {
  if (!g_instance) return;
  AdGateway* g = g_instance;
  g_instance = nullptr;
  g->m->detach();
  delete g;
}

// ---- operations ----

void AdGateway::ShowBanner(int slot) {
  if (!valid_slot(slot)) {
    log_warning("ads: ShowBanner slot {} (no such slot)", slot);
    return;
  }
  // Tested before availability, so a repeat keeps the banner and uses no random draw.
  if (m->banners[size_t(slot)]) {
    log_info("ads: ShowBanner slot {} ({}) -> already shown", slot, slot_name(slot));
    return;
  }
  if (!m->available()) {
    log_info("ads: ShowBanner slot {} ({}) -> not available", slot, slot_name(slot));
    return;
  }
  log_info("ads: ShowBanner slot {} ({})", slot, slot_name(slot));
  m->banners[size_t(slot)] = true;
  m->state_changed();
  m->sync_view();
}

// Needs no availability and may be repeated: a hidden slot just stays hidden.
void AdGateway::HideBanner(int slot) {
  if (!valid_slot(slot)) {
    log_warning("ads: HideBanner slot {} (no such slot)", slot);
    return;
  }
  log_info("ads: HideBanner slot {} ({})", slot, slot_name(slot));
  m->banners[size_t(slot)] = false;
  m->state_changed();
  m->sync_view();
}

// Clears the banner flags only; an open overlay carries on.
void AdGateway::HideAllBanners() {
  log_info("ads: HideAllBanners");
  m->banners.fill(false);
  m->state_changed();
  m->sync_view();
}

// Only one overlay is open at a time: a request made meanwhile is dropped, not queued. Banners do
// not count.
void AdGateway::ShowInterstitial() {
  if (m->overlay != Overlay::None) {
    log_info("ads: ShowInterstitial -> skipped, {} showing", overlay_name(m->overlay));
    return;
  }
  if (!m->available()) {
    log_info("ads: ShowInterstitial -> not available");
    return;
  }
  log_info("ads: ShowInterstitial");
  m->open(Overlay::Interstitial);
  m->sync_view();
}

// advance reads the stored answer when the loading time is over instead of drawing again, so one
// request costs at most one draw.
void AdGateway::ShowInterstitialWithLoading() {
  if (m->overlay != Overlay::None) {
    log_info("ads: ShowInterstitialWithLoading -> skipped, {} showing", overlay_name(m->overlay));
    return;
  }
  // Whether one is ready is known at the request; the loading overlay shows either way.
  m->interstitial_after_loading = m->available();
  log_info("ads: ShowInterstitialWithLoading{}", m->interstitial_after_loading ? "" : " -> not available");
  m->open(Overlay::Loading);
  m->sync_view();
}

void AdGateway::ShowRewarded(const Component& owner, std::function<void()> onReward, std::function<void()> onFailed) {
  ShowRewarded(while_alive(owner, std::move(onReward)), while_alive(owner, std::move(onFailed)));
}

// A busy gateway skips the availability draw. Either callback may be empty, as each is tested
// before it is called.
void AdGateway::ShowRewarded(std::function<void()> onReward, std::function<void()> onFailed) {
  const bool busy = m->overlay != Overlay::None;
  if (busy || !m->available()) {
    log_info("ads: ShowRewarded -> not available{}", busy ? ", another advert is showing" : "");
    if (onFailed) onFailed();
    return;
  }
  log_info("ads: ShowRewarded");
  m->open(Overlay::Rewarded);
  m->on_reward = std::move(onReward);
  m->on_failed = std::move(onFailed);
  m->sync_view();
}

// Follows the same rules as ShowInterstitial; the overlay kind decides the title and the log name.
void AdGateway::ShowAppOpen() {
  if (m->overlay != Overlay::None) {
    log_info("ads: ShowAppOpen -> skipped, {} showing", overlay_name(m->overlay));
    return;
  }
  if (!m->available()) {
    log_info("ads: ShowAppOpen -> not available");
    return;
  }
  log_info("ads: ShowAppOpen");
  m->open(Overlay::AppOpen);
  m->sync_view();
}

bool AdGateway::uses_remote_config() const { return m->config.remote_units; }
bool AdGateway::is_debug() const { return m->config.debug; }

// ---- the layer ----

bool AdGateway::banner_shown(int slot) const { return valid_slot(slot) && m->banners[size_t(slot)]; }
AdGateway::Overlay AdGateway::overlay() const { return m->overlay; }
// Goes back to 0 when the overlay ends, and restarts when loading gives way to the interstitial.
float AdGateway::overlay_seconds() const { return m->overlay_time; }
void AdGateway::close() { m->close(); }
const AdConfig& AdGateway::config() const { return m->config; }

// Takes any number, so it can be used in log lines without a range test.
const char* AdGateway::slot_name(int slot) {
  switch (slot) {
    case 0: return "left";
    case 1: return "right";
    case 2: return "rectangle";
    case 3: return "top";
    default: return "no such slot";
  }
}

// With no default case a compiler can warn when an Overlay value is added; the final return covers
// values outside the enum.
const char* AdGateway::overlay_name(Overlay o) {
  switch (o) {
    case Overlay::None: return "none";
    case Overlay::Loading: return "loading";
    case Overlay::Interstitial: return "interstitial";
    case Overlay::Rewarded: return "rewarded";
    case Overlay::AppOpen: return "app-open";
  }
  return "?";
}

// Lists the shown slots in ascending order: slots 0 and 2 with no overlay give "banners 0,2;
// overlay none".
std::string AdGateway::describe() const {
  std::string banners;
  for (int s = 0; s < kSlotCount; ++s)
    if (m->banners[size_t(s)]) banners += (banners.empty() ? "" : ",") + std::to_string(s);
  return fmt::format("banners {}; overlay {}", banners.empty() ? "none" : banners, overlay_name(m->overlay));
}

}  // namespace ks
