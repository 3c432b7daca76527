#include "scenes/scene_table.h"

#include "engine/engine.h"
#include "scenes/fixtures/drive_fixture.h"
#include "scenes/fixtures/ui_fixture.h"
#include "scenes/start_scene.h"

namespace ks {

void register_scenes(Engine& e) {
  // Build index 0 is what a run opens by default.
  e.register_scene("Start", build_start_scene);

  // Fixture scenes last: each shows one layer of the engine working on its own.
  e.register_scene("Fixture_UI", build_ui_fixture);
  e.register_scene("Fixture_Drive", build_drive_fixture);
}

}  // namespace ks
