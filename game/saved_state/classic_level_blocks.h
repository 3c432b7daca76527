#pragma once
// The classic level numbers and how the menu moves between them. Levels come in runs of consecutive
// numbers: 0-9 (driving), 10-19 (parking), 20-24 and 29-34. "Next" goes straight on inside a run and
// lands on the mode choice after a run's last level. The saved counters of saved_keys.h count open
// levels per block of positions (0-9, 10-19, 20 onwards).
namespace classic_levels {

/// Whether "Next" after level `level` opens level + 1 at once (0-8, 10-18, 20-23, 29-33).
constexpr bool has_next_level(int level) {
  return (level >= 0 && level <= 8) || (level >= 10 && level <= 18) || (level >= 20 && level <= 23) ||
         (level >= 29 && level <= 33);
}

/// Parking levels: played in the parking lot whatever weather was chosen.
constexpr bool is_parking_level(int level) { return level >= 10 && level <= 19; }

}  // namespace classic_levels
