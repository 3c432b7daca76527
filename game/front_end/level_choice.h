#pragma once
// What the classic menu's buttons write on the way to a level, for `kerbside --level` and for tests
// that open a level without walking the menu: the saved mode and weather flags, and the level
// counters the menu raises at every start.
#include <optional>
#include <string_view>

namespace ks {

class PrefsStore;

enum class Weather { Day, Night, Parking };

/// "day", "night" or "parking"; nothing for any other text.
std::optional<Weather> parse_weather(std::string_view text);

/// The weather a level is played in: parking levels (10-19) always in the parking lot.
Weather weather_for_level(int level, Weather asked);

/// Writes the flags the classic menu writes on the way to this level: the mode group by the level's
/// block (0-9 "DrivingOldMod1", 20-29 "ClasicalParkingMode3", 29 and above "DrivingNewMod4"; parking
/// leaves it), then the weather group ("Day", "Night", "ParkingMode"). Not saved: the menu does not.
void write_level_choice_flags(PrefsStore& prefs, int level, Weather weather);

/// What the menu does at every start: each level counter ("Mode1", "Mode2", "Mode3") that is 0 becomes
/// 1, saved after each, so the first level of every block is open.
void ensure_level_counters(PrefsStore& prefs);

}  // namespace ks
