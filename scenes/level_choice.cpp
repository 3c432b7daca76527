#include "scenes/level_choice.h"

#include "engine/engine.h"
#include "engine/prefs_store.h"
#include "game/Basic_Game_Temp/Game_Scripts/Game_Manager.h"
#include "game/Basic_Game_Temp/Game_Scripts/Main_Menu.h"
#include "game/saved_state/saved_keys.h"

namespace ks {

bool is_offered_level(int level) { return (level >= 0 && level <= 24) || (level >= 29 && level <= 34); }

std::optional<Weather> parse_weather(std::string_view text) {
  if (text == "day") return Weather::Day;
  if (text == "night") return Weather::Night;
  if (text == "parking") return Weather::Parking;
  return std::nullopt;
}

Weather weather_for_level(int level, Weather asked) {
  // Level 12 asked for at night becomes Parking, while level 20 keeps Night.
  return (level >= 10 && level <= 19) ? Weather::Parking : asked;
}

void write_level_choice_flags(PrefsStore& prefs, int level, Weather weather) {
  namespace k = saved_keys;
  // The mode buttons write all three mode flags together; parking levels come from the parking button,
  // which leaves them alone.
  auto mode = [&](int old1, int classic3, int new4) {
    prefs.set_int(k::DrivingOldMod1, old1);
    prefs.set_int(k::ClasicalParkingMode3, classic3);
    prefs.set_int(k::DrivingNewMod4, new4);
  };
  // Levels 10-19 match no branch, so the mode flags keep their earlier values: after level 3,
  // opening level 12 still leaves DrivingOldMod1 at 1.
  if (level >= 0 && level <= 9)
    mode(1, 0, 0);
  else if (level >= 20 && level <= 28)
    mode(0, 1, 0);
  else if (level >= 29)
    mode(0, 0, 1);

  // Each case writes all three flags, so exactly one is 1 afterwards and no earlier choice
  // lingers.
  switch (weather) {
    case Weather::Day:
      prefs.set_int(k::Day, 1);
      prefs.set_int(k::Night, 0);
      prefs.set_int(k::ParkingMode, 0);
      break;
    case Weather::Night:
      prefs.set_int(k::Day, 0);
      prefs.set_int(k::Night, 1);
      prefs.set_int(k::ParkingMode, 0);
      break;
    case Weather::Parking:
      prefs.set_int(k::ParkingMode, 1);
      prefs.set_int(k::Day, 0);
      prefs.set_int(k::Night, 0);
      break;
  }
}

void ensure_level_counters(PrefsStore& prefs) {
  for (std::string_view key : {saved_keys::Mode1, saved_keys::Mode2, saved_keys::Mode3}) {
    if (prefs.get_int(key) == 0) prefs.set_int(key, 1);
    prefs.save();
  }
}

void set_menu_choice(int level, int vehicle) {
  Main_Menu::levelNum = level;
  Main_Menu::Vehicle_no = vehicle;
  Main_Menu::IsFrom_Rewarded = false;
}

GameplayLoad request_gameplay_load(Engine& e, bool hold_activation) {
  GameplayLoad load;
  const std::string_view env = Game_Manager::environment_scene();
  // Leaves before either load is asked for, so both pointers stay null and callers can test base
  // alone.
  if (env.empty()) return load;
  load.base = e.load_scene_async("Game_Play");
  load.environment = e.load_scene_async(env, LoadMode::Additive);
  load.base->allow_activation = !hold_activation;
  load.environment->allow_activation = !hold_activation;
  return load;
}

// Meant to be polled: false without a base load or while it is below 0.9, and true on every call
// after the release. The environment's own progress is not waited for.
bool release_when_ready(const GameplayLoad& load) {
  if (!load.base) return false;
  if (load.base->allow_activation) return true;
  if (load.base->progress() < 0.9f) return false;
  // Both in the same frame: the loads activate in the order they were asked for.
  load.base->allow_activation = true;
  if (load.environment) load.environment->allow_activation = true;
  return true;
}

}  // namespace ks
