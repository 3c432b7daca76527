#include "app/app.h"

#include <cstdio>
#include <filesystem>

#include "app/dump.h"
#include "app/headless.h"
#include "app/options.h"
#include "app/scenario.h"
#include "engine/assets.h"
#include "engine/audio_backend.h"
#include "engine/data_dir.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/prefs_store.h"
#include "engine/random.h"
#include "engine/ui.h"
#include "game/desktop/ControlsScreen.h"
#include "game/front_end/FPSSettings.h"
#include "scenes/game_play/level_data.h"
#include "scenes/scene_table.h"

namespace ks {

int run_app(int argc, char** argv) {
  Options opt;
  if (auto code = parse_options(argc, argv, opt)) return *code;
  if (!opt.level_text.empty()) {
    int garage = 0;
    try {
      garage = int(load_classic_levels(classic_levels_file()).garage.size());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      return 2;
    }
    if (auto err = check_level_choice(opt.level_text, opt.vehicle, garage, opt.level)) {
      std::fprintf(stderr, "%s\n", err->c_str());
      return 2;
    }
  }

  Engine engine;
  PhysicsWorld physics;  // before any scene, so bodies join it as they wake
  UiSystem ui;
  set_click_handler([](GameObject& target) { return UiSystem::instance() && UiSystem::instance()->click(target); });
  register_scenes(engine, opt.generation == "second" ? Generation::Second : Generation::Classic);
  if (opt.list_scenes) {
    for (int i = 0; i < engine.scene_count(); ++i) std::printf("%d %s\n", i, engine.scene_name(i).c_str());
    return 0;
  }

  FPSSettings::keep_terminal_log = opt.verbose;
  Scenario scenario;
  if (!opt.script.empty()) {
    if (auto err = load_scenario(opt.script, scenario)) {
      std::fprintf(stderr, "%s\n", err->message.c_str());
      return 2;
    }
  }

  int start_index = 0;
  if (!opt.scene.empty()) {
    char* end = nullptr;
    const long v = std::strtol(opt.scene.c_str(), &end, 10);
    start_index = (end && *end == '\0') ? int(v) : engine.scene_index(opt.scene);
    if (start_index < 0 || start_index >= engine.scene_count()) {
      std::fprintf(stderr, "--scene: no scene '%s' in the build table (see --list-scenes)\n", opt.scene.c_str());
      return 2;
    }
  }

  const std::filesystem::path data_dir =
      opt.data_dir.empty() ? default_data_dir() : std::filesystem::path(opt.data_dir);
  std::error_code ec;
  std::filesystem::create_directories(data_dir, ec);
  log_open_file(data_dir / "kerbside.log");
  log_info("assets: {}", assets_dir().string());
  rng().reseed(opt.seed);
  auto prefs = PrefsStore::open(data_dir / "prefs.sqlite");
  engine.set_prefs(prefs.get());
  ControlsScreen::load_saved(*prefs);
  engine.set_platform(opt.platform == "mobile" ? Platform::Mobile : Platform::Desktop);

  RunSetup setup{opt, data_dir, start_index};
  const int status = opt.headless ? run_headless(engine, setup, scenario) : run_windowed(engine, setup, scenario);

  if (!opt.dump.empty()) write_dump(engine, opt.dump);
  audio::set_backend(nullptr);  // closes the sound device before the engine goes
  prefs->close();
  engine.set_prefs(nullptr);
  return status;
}

}  // namespace ks
