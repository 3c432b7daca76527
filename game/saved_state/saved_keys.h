#pragma once
// Every key of the saved game state, in one place. Each constant is spelled like the text it holds,
// because that text is what sits in the players' saved files: never rename one.
//
// Absent values: every get passes 0, 0.0f or an empty text, except "SFXVol" and "Vol", which are
// read with kAbsentVolume. The two generations of front end share no key: the classic one counts
// money in Points and levels in Mode1..Mode3, the second one in User_Coin and Total_level_Unlock<mode>.
#include <cstdint>
#include <string>
#include <string_view>

namespace ks {
class PrefsStore;
}

namespace saved_keys {

// ---- classic generation --------------------------------------------------------------------
// Unlocked levels per block of ten level numbers (0-9, 10-19, 20-29); 1 means only the first.
inline constexpr std::string_view Mode1 = "Mode1";
inline constexpr std::string_view Mode2 = "Mode2";
inline constexpr std::string_view Mode3 = "Mode3";
inline constexpr std::string_view Points = "Points";
// Suffix of a garage vehicle's owned flag, after the vehicle object's name (vehicle_unlock_key).
inline constexpr std::string_view IsUnlock = "IsUnlock";
inline constexpr std::string_view Night_Unlocked = "Night_Unlocked";
// Weather group: at most one of Day, Night, ParkingMode is 1 after a choice.
inline constexpr std::string_view Day = "Day";
inline constexpr std::string_view Night = "Night";
inline constexpr std::string_view ParkingMode = "ParkingMode";
// Mode group: the menu writes all three together, one 1 and two 0.
inline constexpr std::string_view DrivingOldMod1 = "DrivingOldMod1";
inline constexpr std::string_view ClasicalParkingMode3 = "ClasicalParkingMode3";
inline constexpr std::string_view DrivingNewMod4 = "DrivingNewMod4";
inline constexpr std::string_view AvatarSelected = "AvatarSelected";
inline constexpr std::string_view CountrySelected = "CountrySelected";
inline constexpr std::string_view CompanyLogoSelected = "CompanyLogoSelected";
// -1 once the persisted volume panel has stored its first values.
inline constexpr std::string_view FirstPlay = "FirstPlay";
inline constexpr std::string_view Background_Pref = "Background_Pref";      // float
inline constexpr std::string_view Sound_Effect_Pref = "Sound_Effect_Pref";  // float

// ---- second generation ---------------------------------------------------------------------
// 0 = driving levels, 1 = parking levels.
inline constexpr std::string_view SelectedMode = "SelectedMode";
// Prefix of the chosen level of a mode (selected_level_key).
inline constexpr std::string_view SelectedLevel = "SelectedLevel";
// Prefix of the highest unlocked level index of a mode (total_level_unlock_key).
inline constexpr std::string_view Total_level_Unlock = "Total_level_Unlock";
inline constexpr std::string_view SelectedVehicle = "SelectedVehicle";
// Prefix of a showroom vehicle's owned flag, before its index (buyed_vehicle_key).
inline constexpr std::string_view buyedvehicle = "buyedvehicle";
inline constexpr std::string_view User_Coin = "User_Coin";
inline constexpr std::string_view First_time = "First_time";
inline constexpr std::string_view Fail = "Fail";
inline constexpr std::string_view character_index = "character_index";
inline constexpr std::string_view flag_index = "flag_index";
inline constexpr std::string_view player_name = "player_name";  // string
inline constexpr std::string_view player_age = "player_age";    // string, as typed
inline constexpr std::string_view f = "f";
inline constexpr std::string_view sound = "sound";  // float
inline constexpr std::string_view music = "music";  // float
// Audio service volumes (floats); read with kAbsentVolume, written by no screen so far.
inline constexpr std::string_view SFXVol = "SFXVol";
inline constexpr std::string_view Vol = "Vol";
inline constexpr float kAbsentVolume = 1.0f;

// ---- composed keys: plain concatenation, numbers in decimal without leading zeros --------------

/// The classic garage flag of a vehicle: its scene object's name followed by "IsUnlock".
std::string vehicle_unlock_key(std::string_view vehicle_object_name);
/// The second front end's purchase flag of vehicle `index`: "buyedvehicle" + index.
std::string buyed_vehicle_key(int index);
/// Highest unlocked level index of `mode` (0 driving, 1 parking): "Total_level_Unlock" + mode.
std::string total_level_unlock_key(int mode);
/// Chosen level of `mode` (0 driving, 1 parking): "SelectedLevel" + mode.
std::string selected_level_key(int mode);

/// After classic level `level` is completed: raises the counter of its block by one when the level
/// was the highest unlocked one of that block (L + 1 >= counter + block start), then saves.
/// Levels outside 0-29 change nothing.
/// A counter stops at the int32 limit: "Mode2" at 2147483647 stays there.
void raise_level_counter(ks::PrefsStore& store, int level);

/// `a + b` held within int32: a saved balance or counter at its limit stays there instead of
/// wrapping to a negative value.
int32_t saturating_add(int32_t a, int32_t b);

// ---- the running game's store ------------------------------------------------------------------

/// The store of the running engine, or nullptr when there is no engine or it keeps no store (a
/// bare test scene): reads then give 0 and writes are dropped.
ks::PrefsStore* running_store();
int saved_int(std::string_view key);
void save_int(std::string_view key, int value);

}  // namespace saved_keys
