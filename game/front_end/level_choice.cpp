#include "game/front_end/level_choice.h"

#include "engine/prefs_store.h"
#include "game/saved_state/level_blocks.h"
#include "game/saved_state/saved_keys.h"

namespace ks {

std::optional<Weather> parse_weather(std::string_view text) {
  if (text == "day") return Weather::Day;
  if (text == "night") return Weather::Night;
  if (text == "parking") return Weather::Parking;
  return std::nullopt;
}

Weather weather_for_level(int level, Weather asked) {
  return level_blocks::is_parking(level) ? Weather::Parking : asked;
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
  switch (level_blocks::mode_flag(level)) {
    case level_blocks::ModeFlag::DrivingOld: mode(1, 0, 0); break;
    case level_blocks::ModeFlag::ClassicalParking: mode(0, 1, 0); break;
    case level_blocks::ModeFlag::DrivingNew: mode(0, 0, 1); break;
    case level_blocks::ModeFlag::Unchanged: break;
  }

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

}  // namespace ks
