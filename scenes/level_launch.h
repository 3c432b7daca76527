#pragma once
// `kerbside --level N [--vehicle V] [--weather day|night|parking]`: a classic level straight from the
// command line, through the same LevelSelect a level button calls, after the writes the menu's start
// and its mode and weather buttons would have made.
#include <string_view>

namespace ks {

class Engine;

/// Raises the level counters as the menu's start does, writes the mode and weather flags as its
/// buttons do, sets Vehicle_no, creates the audio service (kept across scenes, as the menu leaves it)
/// and the advert switch holder the splash would have left (filled from the shipped table), and calls
/// Main_Menu::LevelSelect on a stand-in menu that is never started. Levels 10-19 always play in the
/// parking lot; an unknown weather is logged and played as day. Call it before the first frame
/// instead of loading a start scene; the scenes arrive a few frames later.
void launch_classic_level(Engine& e, int level, int vehicle, std::string_view weather);

}  // namespace ks
