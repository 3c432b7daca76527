#pragma once
// `kerbside --level N [--vehicle V] [--weather day|night|parking]`: a classic level straight from the
// command line, set up exactly as if the menu had opened it.
#include <string_view>

namespace ks {

class Engine;

/// Writes the flags and the menu's shared values as a level button would, creates the audio service
/// (kept across scenes, as the menu leaves it, so the level takes the menu's level and vehicle) and
/// the advert switch holder the splash would have left (filled from the shipped table), and
/// asks for "Game_Play" and its environment scene. Levels 10-19 always play in the parking lot; an
/// unknown weather is logged and played as day. Call it before the first frame instead of loading a
/// start scene; the scenes arrive a few frames later.
void launch_classic_level(Engine& e, int level, int vehicle, std::string_view weather);

}  // namespace ks
