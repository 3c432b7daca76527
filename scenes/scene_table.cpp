#include "scenes/scene_table.h"

#include "engine/engine.h"
#include "scenes/fixtures/drive_fixture.h"
#include "scenes/fixtures/ui_fixture.h"
#include "scenes/game_play/environments.h"
#include "scenes/game_play/game_play_scene.h"
#include "scenes/main_menu_scene.h"
#include "scenes/parking_jam_scene.h"
#include "scenes/second/second_scenes.h"
#include "scenes/splash_scene.h"

namespace ks {

void register_scenes(Engine& e, Generation g) {
  if (g == Generation::Second) {
    register_second_scenes(e);
    return;
  }
  // Build index 0 is what a run opens by default; the splash goes on to build index 1.
  e.register_scene("Splash", build_splash_scene);
  e.register_scene("Main_Menu", build_main_menu);

  // The classic level: the base scene, and the environment scenes added beside it.
  e.register_scene("Game_Play", [](Scene& s) { build_game_play(s); });
  e.register_scene("Game_Play_DayE", build_day_environment);
  e.register_scene("Game_Play_NightE", build_night_environment);
  e.register_scene("Game_Play_Parking", build_parking_environment);

  e.register_scene("ParkingJam", build_parking_jam);

  // Fixture scenes last: each shows one layer of the engine working on its own.
  e.register_scene("Fixture_UI", build_ui_fixture);
  e.register_scene("Fixture_Drive", build_drive_fixture);
}

}  // namespace ks
