#include "game/Basic_Game_Temp/Game_Scripts/Timer.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/audio_backend.h"
#include "engine/engine.h"
#include "game/Basic_Game_Temp/Game_Scripts/Game_Manager.h"
#include "game/services/adscalling.h"
#include "platform/ad_gateway.h"

namespace ks {

Timer::Timer() {
  register_op("ShowInterstitialAd", [this] { ShowInterstitialAd(); });
  register_op("HideTimeImage", [this] { HideTimeImage(); });
  register_op("UnpauseAudio", [this] { UnpauseAudio(); });
}

Timer::~Timer() {
  if (Instance == this) Instance = nullptr;
}

void Timer::on_enabled() {
  Instance = this;
  TimeTicking = true;
  adElapsedTime = 0.0f;
}

void Timer::dump(nlohmann::json& entry) const {
  entry["totalTimeSec"] = totalTimeSec;
  entry["TimeOver"] = TimeOver;
}

// Whole minutes, a colon and the remaining seconds in two digits, cut off rather than rounded: the
// minutes stay the time left rounded down, and a remainder of 59.5 s or more never reads "1:60".
// Written every frame (whatever else wrote the text is overwritten), but built on the stack and
// stored only when it differs, so a frame costs no allocation.
void Timer::show_time() {
  Text* t = TimeText.get();
  if (!t) return;
  // Whole seconds first: splitting the float itself can put 119.999996 s at "2:59".
  const int whole = int(std::floor(std::max(totalTimeSec, 0.0f)));
  char buf[24];
  const auto out = fmt::format_to_n(buf, sizeof buf, "{}:{:02}", whole / 60, whole % 60);
  const std::string_view shown(buf, std::min(out.size, sizeof buf));
  if (t->text != shown) t->set_text(std::string(shown));
}

void Timer::on_update() {
  if (totalTimeSec > 0.0f && TimeTicking) {
    const float dt = engine().time().delta;
    totalTimeSec -= dt;
    adElapsedTime += dt;
    show_time();
    if (adElapsedTime >= 60.0f) {
      adElapsedTime = 0.0f;
      ShowInterstitialAd();
    }
  }
  if (totalTimeSec <= 0.0f && !TimeOver) {
    TimeOver = true;
    if (Text* t = TimeText.get()) t->set_text("Time Over");
    if (Game_Manager* gm = Game_Manager::_Instance) gm->Faild_Fun();
  }
}

void Timer::ShowInterstitialAd() {
  Game_Manager* gm = Game_Manager::_Instance;
  if (!gm || shown(gm->Pause_Panel) || shown(gm->Failed_Panel) || shown(gm->Complete_Panel)) return;
  if (gm->Time_Image) {
    if (adscalling::switch_on(&adscalling::gameplay_timer_interstital)) show(gm->Time_Image);
    invoke("HideTimeImage", 3.0f);
  }
  audio::set_paused(true);
  invoke("UnpauseAudio", 0.5f);
}

void Timer::HideTimeImage() {
  Game_Manager* gm = Game_Manager::_Instance;
  if (gm) hide(gm->Time_Image);
  AdGateway* ads = AdGateway::instance();
  if (ads && adscalling::switch_on(&adscalling::gameplay_timer_interstital)) ads->ShowInterstitial();
}

void Timer::UnpauseAudio() { audio::set_paused(false); }

}  // namespace ks
