#include "scenes/level_launch.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/prefs_store.h"
#include "game/Basic_Game_Temp/Game_Scripts/Main_Menu.h"
#include "game/Basic_Game_Temp/Game_Scripts/SoundsManager.h"
#include "game/front_end/level_choice.h"
#include "game/services/adscalling.h"
#include "scenes/audio_service.h"
#include "scenes/remote_config_holder.h"

namespace ks {

void launch_classic_level(Engine& e, int level, int vehicle, std::string_view weather) {
  std::optional<Weather> asked = parse_weather(weather);
  if (!asked) {
    log_warning("--weather '{}': expected day, night or parking; playing in daylight", weather);
    asked = Weather::Day;
  }
  const Weather w = weather_for_level(level, *asked);
  ensure_level_counters(e.prefs());
  write_level_choice_flags(e.prefs(), level, w);
  Main_Menu::Vehicle_no = vehicle;
  Main_Menu::IsFrom_Rewarded = false;
  if (!SoundsManager::instance) create_audio_service(e.persistent_scene());
  // The splash would have left the switch holder behind; without it every advert switch reads off.
  if (!adscalling::instance) create_switch_holder(e);

  // A menu that is never started (its start step would lay out a menu scene that is not there): it
  // only runs the level button's route, and its loading sequence lives in the kept scene so the
  // replacing load does not end it. It goes once the level is in.
  GameObject& launcher = e.persistent_scene().create("Level_Launcher");
  auto& menu = launcher.add_component<Main_Menu>();
  menu.set_enabled(false);
  menu.LevelSelect(level);
  e.destroy(launcher, 2.0f);
  log_info("--level {}: vehicle {}, {}", level, vehicle,
           w == Weather::Night ? "night" : (w == Weather::Parking ? "parking" : "day"));
}

}  // namespace ks
