#include "game/Basic_Game_Temp/Game_Scripts/Timer.h"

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

// Minutes, a colon and the seconds in two digits, of the time left rounded to the nearest whole
// second: rounding the remainder alone would read 119.7 s as "1:60".
void Timer::show_time() {
  const int whole = int(std::lround(totalTimeSec));
  const int minutes = int(std::floor(float(whole) / 60.0f));
  const int seconds = whole - minutes * 60;
  if (minutes == m_shown_minutes && seconds == m_shown_seconds) return;
  m_shown_minutes = minutes;
  m_shown_seconds = seconds;
  if (Text* t = TimeText.get()) t->set_text(fmt::format("{}:{:02}", minutes, seconds));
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
    m_shown_minutes = m_shown_seconds = -1;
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
