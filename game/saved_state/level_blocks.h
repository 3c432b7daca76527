#pragma once
// The classic level numbers, in one place: which levels exist, which are parking levels, which saved
// counter a level raises, which level "Next" opens, and the number ranges the level controller and the
// level file treat alike. The numbers are the ones in the players' saved counters and in the level
// file: never renumber a block.
//
//   block  levels  mode (saved mode flag)                 counter
//   0      0-9     old driving ("DrivingOldMod1")         "Mode1"
//   1      10-19   parking (mode flags left alone)        "Mode2"
//   2      20-24   classical parking ("ClasicalParkingMode3")  "Mode3"
//   3      29-34   new driving ("DrivingNewMod4")         none (29 still counts in "Mode3")
//
// The counters cover three blocks of ten numbers (0-29) whatever the blocks hold, and the mode flags
// and the opening cutscenes go by number ranges wider than the blocks (20-28, 29 and above, 29-39):
// both are what the saved data and the level file were made with, kept as they are.
#include <array>
#include <optional>
#include <string_view>

namespace level_blocks {

struct Block {
  int first;
  int last;
};

inline constexpr std::array<Block, 4> kBlocks{{{0, 9}, {10, 19}, {20, 24}, {29, 34}}};

/// The block holding `level`, or nullptr for a number no menu offers.
const Block* block_of(int level);
/// Whether a menu offers this level.
inline bool exists(int level) { return block_of(level) != nullptr; }
/// "0-9, 10-19, 20-24, 29-34": the blocks as an error message names them.
std::string_view blocks_text();

/// Levels 10-19 always play in the parking lot, whatever weather was asked for.
inline bool is_parking(int level) { return level >= 10 && level <= 19; }

/// The level "Next" opens after `level`: the following one in its block, none after a block's last.
std::optional<int> next_level(int level);

/// Which mode flag the menu sets on the way to a level.
enum class ModeFlag { Unchanged, DrivingOld, ClassicalParking, DrivingNew };
ModeFlag mode_flag(int level);

/// The saved counter a completed level raises ("Mode1".."Mode3"), or empty outside 0-29.
std::string_view counter_key(int level);
/// The first level number its counter counts from (0, 10 or 20).
inline int counter_first_level(int level) { return level / 10 * 10; }

/// Driving levels that open with a cutscene: 0-9 and 29-39.
inline bool opens_with_cutscene(int level) { return (level >= 0 && level <= 9) || (level >= 29 && level <= 39); }
/// Levels whose car drives from the first frame (9-19): level 9 has its cutscene as well.
inline bool starts_driving_at_once(int level) { return level >= 9 && level <= 19; }
/// The new driving levels (29-39), whose finish shows the celebration.
inline bool celebrates_finish(int level) { return level >= 29 && level <= 39; }

}  // namespace level_blocks
