#include "game/front_end/level_picker.h"

#include <nlohmann/json.hpp>

#include "engine/device.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "game/Basic_Game_Temp/Game_Scripts/Main_Menu.h"
#include "game/saved_state/level_blocks.h"

namespace ks {

LevelPicker::LevelPicker() {
  register_op_int("LevelSelect", [this](int level) { LevelSelect(level); });
  register_op_text("ChooseWeather", [this](const std::string& w) {
    if (auto parsed = parse_weather(w); parsed && *parsed != Weather::Parking) ChooseWeather(*parsed);
  });
  register_op_int("ChooseVehicle", [this](int v) { ChooseVehicle(v); });
}

bool LevelPicker::has_next_level(int level) { return level_blocks::next_level(level).has_value(); }

void LevelPicker::on_start() {
  engine().set_time_scale(1.0f);
  device::set_never_sleep(true);
  ensure_level_counters(engine().prefs());
  show_choices();

  if (Main_Menu::IsNextLevel) {
    Main_Menu::IsNextLevel = false;
    const int level = Main_Menu::levelNum;
    if (const auto next = level_blocks::next_level(level)) open_level(*next);
  }
  Main_Menu::IsFrom_Rewarded = false;
}

void LevelPicker::LevelSelect(int level) {
  write_level_choice_flags(engine().prefs(), level, weather_for_level(level, weather));
  Main_Menu::Vehicle_no = vehicle;
  open_level(level);
}

void LevelPicker::open_level(int level) {
  Main_Menu::levelNum = level;
  if (GameObject* panel = loading_panel.get()) panel->set_active(true);
  GameplayLoad load = request_gameplay_load(engine(), true);
  if (!load.base) {
    log_warning("level {}: no weather or parking flag is set, so there is no environment to load", level);
    return;
  }
  start_sequence(LoadMyScene(std::move(load)));
}

Sequence LevelPicker::LoadMyScene(GameplayLoad load) {
  while (!load.base->is_done()) {
    release_when_ready(load);
    if (loading_fill) loading_fill->fill_amount = load.base->progress();
    co_await next_frame();
  }
}

void LevelPicker::ChooseWeather(Weather w) {
  weather = w;
  show_choices();
}

void LevelPicker::ChooseVehicle(int v) {
  if (v < 0) return;
  vehicle = v;
  show_choices();
}

void LevelPicker::show_choices() {
  if (GameObject* d = day_mark.get()) d->set_active(weather == Weather::Day);
  if (GameObject* n = night_mark.get()) n->set_active(weather == Weather::Night);
  for (size_t i = 0; i < vehicle_marks.size(); ++i)
    if (GameObject* m = vehicle_marks[i].get()) m->set_active(int(i) == vehicle);
}

void LevelPicker::dump(nlohmann::json& entry) const {
  entry["weather"] = weather == Weather::Night ? "night" : "day";
  entry["vehicle"] = vehicle;
}

}  // namespace ks
