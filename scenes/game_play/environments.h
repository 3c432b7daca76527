#pragma once
// The environment scenes loaded beside "Game_Play": sky, sun, fog, ambient light and the distant
// surroundings of the levels, one scene per weather or mode.
namespace ks {

class Scene;

/// "Game_Play_DayE": clear sky, bright sun, countryside or city around the levels.
void build_day_environment(Scene& s);
/// "Game_Play_NightE": dark sky and dim moonlight, lit windows and street lamps, so headlights matter.
void build_night_environment(Scene& s);
/// "Game_Play_Parking": overcast sky, flat light, buildings and floodlights around the parking lots.
void build_parking_environment(Scene& s);

}  // namespace ks
