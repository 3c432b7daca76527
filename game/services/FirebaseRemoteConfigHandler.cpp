#include "game/services/FirebaseRemoteConfigHandler.h"

#include <nlohmann/json.hpp>

#include "engine/engine.h"

namespace ks {

FirebaseRemoteConfigHandler::~FirebaseRemoteConfigHandler() {
  if (Instance == this) Instance = nullptr;
}

void FirebaseRemoteConfigHandler::on_created() {
  if (Instance) return;
  Instance = this;
  if (object().parent() == nullptr) engine().keep_across_scenes(object());
  if (RemoteData.empty()) RemoteData = default_table();
  initialized = true;
}

std::optional<std::string> FirebaseRemoteConfigHandler::GetRemoteDataValueByString(std::string_view key) const {
  for (const remoteData& d : RemoteData)
    if (d.key == key) return d.value;
  return std::nullopt;
}

std::optional<std::string> FirebaseRemoteConfigHandler::GetRemoteDataValueByIndex(int index) const {
  if (index < 0 || size_t(index) >= RemoteData.size()) return std::nullopt;
  return RemoteData[size_t(index)].value;
}

std::vector<FirebaseRemoteConfigHandler::remoteData> FirebaseRemoteConfigHandler::default_table() {
  // Positions 23/24 and 27/28 are read crosswise by the switches; the keys name what each position
  // feeds, so the table reads the same either way.
  static const char* const kKeys[] = {
      "left_banner", "right_banner", "rectangular_banner", "top_banner", "logo_select_interstital",
      "weather_interstital", "play_button_interstital", "player_select_button_interstital",
      "level_select_interstital", "pause_button_interstital", "complete_panel_interstital",
      "failed_panel_interstital", "gameplay_timer_interstital", "home_Button_interstital",
      "next_Button_interstital", "retry_Button_interstital", "resume_Button_interstital",
      "cutseen_end_interstital", "player_selection_rewarded", "cutseen_skip_rewarded",
      "level_unlock_rewarded", "open_app", "accept_Button_interstital", "player_left_right_interstital",
      "avatar_selection_interstital", "gameplay_rewarded", "mode_select_interstital",
      "exit_button_interstital", "cross_promotion", "cross_promotion_image_video_link",
      "cross_promotion_app_link", "setting_ok_button_interstital", "flag_selection_interstital"};
  std::vector<remoteData> table;
  for (const char* k : kKeys) {
    remoteData d;
    d.key = k;
    const bool link = d.key.ends_with("_link");
    d.value = link ? "" : "True";
    d.valueType = link ? Type::String : Type::Bool;
    table.push_back(std::move(d));
  }
  return table;
}

void FirebaseRemoteConfigHandler::dump(nlohmann::json& entry) const {
  entry["entries"] = RemoteData.size();
  entry["initialized"] = initialized;
}

}  // namespace ks
