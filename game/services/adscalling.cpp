#include "game/services/adscalling.h"

#include <nlohmann/json.hpp>

#include "engine/device.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/object.h"
#include "game/services/FirebaseRemoteConfigHandler.h"

namespace ks {

// Positions 23/24 and 27/28 cross over against the field order; the two links are found by key
// wherever they stand in the table.
const std::array<adscalling::CopySource, 33> adscalling::kCopyTable = {{
    {&adscalling::left_banner, "left_banner", 0, nullptr},
    {&adscalling::right_banner, "right_banner", 1, nullptr},
    {&adscalling::rectangular_banner, "rectangular_banner", 2, nullptr},
    {&adscalling::top_banner, "top_banner", 3, nullptr},
    {&adscalling::logo_select_interstital, "logo_select_interstital", 4, nullptr},
    {&adscalling::weather_interstital, "weather_interstital", 5, nullptr},
    {&adscalling::play_button_interstital, "play_button_interstital", 6, nullptr},
    {&adscalling::player_select_button_interstital, "player_select_button_interstital", 7, nullptr},
    {&adscalling::level_select_interstital, "level_select_interstital", 8, nullptr},
    {&adscalling::pause_button_interstital, "pause_button_interstital", 9, nullptr},
    {&adscalling::complete_panel_interstital, "complete_panel_interstital", 10, nullptr},
    {&adscalling::failed_panel_interstital, "failed_panel_interstital", 11, nullptr},
    {&adscalling::gameplay_timer_interstital, "gameplay_timer_interstital", 12, nullptr},
    {&adscalling::home_Button_interstital, "home_Button_interstital", 13, nullptr},
    {&adscalling::next_Button_interstital, "next_Button_interstital", 14, nullptr},
    {&adscalling::retry_Button_interstital, "retry_Button_interstital", 15, nullptr},
    {&adscalling::resume_Button_interstital, "resume_Button_interstital", 16, nullptr},
    {&adscalling::cutseen_end_interstital, "cutseen_end_interstital", 17, nullptr},
    {&adscalling::player_selection_rewarded, "player_selection_rewarded", 18, nullptr},
    {&adscalling::cutseen_skip_rewarded, "cutseen_skip_rewarded", 19, nullptr},
    {&adscalling::level_unlock_rewarded, "level_unlock_rewarded", 20, nullptr},
    {&adscalling::open_app, "open_app", 21, nullptr},
    {&adscalling::accept_Button_interstital, "accept_Button_interstital", 22, nullptr},
    {&adscalling::avatar_selection_interstital, "avatar_selection_interstital", 24, nullptr},
    {&adscalling::player_left_right_interstital, "player_left_right_interstital", 23, nullptr},
    {&adscalling::gameplay_rewarded, "gameplay_rewarded", 25, nullptr},
    {&adscalling::mode_select_interstital, "mode_select_interstital", 26, nullptr},
    {&adscalling::cross_promotion_image_video_link, "cross_promotion_image_video_link", -1,
     "cross_promotion_image_video_link"},
    {&adscalling::cross_promotion_app_link, "cross_promotion_app_link", -1, "cross_promotion_app_link"},
    {&adscalling::cross_promotion, "cross_promotion", 28, nullptr},
    {&adscalling::exit_button_interstital, "exit_button_interstital", 27, nullptr},
    {&adscalling::setting_ok_button_interstital, "setting_ok_button_interstital", 31, nullptr},
    {&adscalling::flag_selection_interstital, "flag_selection_interstital", 32, nullptr},
}};

adscalling::~adscalling() {
  if (instance == this) instance = nullptr;
}

bool adscalling::switch_on(std::string adscalling::*field) { return instance != nullptr && instance->*field == "True"; }

void adscalling::on_enabled() {
  instance = this;
  if (!device::internet_reachable()) {
    log_info("No net");
    return;
  }
  copy_from_table();
}

// The object survives scene loads from its first frame on (moving a root while its scene wakes up
// would make the scene skip the next root).
void adscalling::on_start() {
  if (!object().parent()) engine().keep_across_scenes(object());
}

void adscalling::copy_from_table() {
  const FirebaseRemoteConfigHandler* h = FirebaseRemoteConfigHandler::Instance;
  if (!h) return;
  for (const CopySource& c : kCopyTable) {
    if (c.position < 0) {
      this->*c.field = h->GetRemoteDataValueByString(c.key).value_or(std::string());
    } else if (auto v = h->GetRemoteDataValueByIndex(c.position)) {
      this->*c.field = *v;
    }
  }
}

void adscalling::dump(nlohmann::json& entry) const {
  // Under its own name: the holder's object carries the remote handler too.
  nlohmann::json& mine = entry["adscalling"];
  mine["registered"] = instance == this;
  for (const CopySource& c : kCopyTable) mine[c.name] = this->*c.field;
}

}  // namespace ks
