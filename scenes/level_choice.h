#pragma once
// What choosing a classic level writes and loads, shared by the menu's level buttons and by
// `kerbside --level`: the saved mode and weather flags, the menu's shared values, and the two scene
// loads (the base scene "Game_Play" replacing what is loaded, the environment scene of the saved flags
// added beside it, both asked for in the same frame).
#include <memory>
#include <optional>
#include <string_view>

#include "engine/sequence.h"

namespace ks {

class Engine;
class PrefsStore;

enum class Weather { Day, Night, Parking };

/// The classic levels the menu offers: 0-24 and 29-34 (the numbers between are not levels).
bool is_offered_level(int level);
inline constexpr std::string_view kOfferedLevels = "0-24 and 29-34";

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

/// The menu's shared values for a level chosen from a button: levelNum, Vehicle_no, IsFrom_Rewarded.
void set_menu_choice(int level, int vehicle);

/// The two loads of a level button. `environment` is null when no weather flag is set (then nothing
/// is asked for at all and the caller's loading screen stays, as in the menu).
struct GameplayLoad {
  std::shared_ptr<AsyncOperation> base;
  std::shared_ptr<AsyncOperation> environment;
};

/// Asks for "Game_Play" and the environment scene of the saved flags. With hold_activation, both stop
/// at 0.9 until release_when_ready() lets them go; they then activate in the order asked, base first,
/// so the environment is added to the new scene and not wiped by it.
GameplayLoad request_gameplay_load(Engine& e, bool hold_activation);

/// Lets a held load activate once the base scene is ready; true once it has been let go.
bool release_when_ready(const GameplayLoad& load);

}  // namespace ks
