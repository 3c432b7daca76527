#pragma once
#include <filesystem>

#include "app/options.h"
#include "app/scenario.h"

namespace ks {

class Engine;

struct RunSetup {
  const Options& options;
  std::filesystem::path data_dir;
  int start_scene;
};

/// Frame after frame without waiting for the clock: unscaled time is frames x frame time.
int run_headless(Engine& e, const RunSetup& setup, Scenario& scenario);
/// A real window, drawn and heard; falls back to an error when no display can be opened.
int run_windowed(Engine& e, const RunSetup& setup, Scenario& scenario);
/// What both runs do before the first frame: stand-ins, systems, the first scene.
void start_game(Engine& e, const RunSetup& setup);
void stop_game(Engine& e);

}  // namespace ks
