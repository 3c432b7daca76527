#include "game/scene_dressing/FPSCounter.h"

#include <nlohmann/json.hpp>

#include <iterator>

#include <fmt/format.h>

#include "engine/device.h"
#include "engine/engine.h"

namespace ks {

std::string FPSCounter::gigabytes_text(int mb) { return fmt::format("{}.{} G", mb / 1024, mb % 1024); }
std::string FPSCounter::megabytes_text(int mb) { return fmt::format("{} M", mb); }

void FPSCounter::on_start() {
  const int mb = device::memory_mb();
  if (Text* t = RAMDisplayGBs.get()) t->set_text(gigabytes_text(mb));
  if (Text* t = RAMDisplayMBs.get()) t->set_text(megabytes_text(mb));
}

void FPSCounter::on_update() {
  // Real time: the overlay measures the screen, which goes on drawing while the game is paused.
  const float dt = engine().time().unscaled_delta;
  if (dt <= 0.0f) return;
  fps = 1.0f / dt;
  if (Text* t = FPSDisplay.get()) {
    // Written into the text's own buffer: no allocation once it has grown to size.
    t->text.clear();
    fmt::format_to(std::back_inserter(t->text), "{}", fps);
  }
}

void FPSCounter::dump(nlohmann::json& entry) const { entry["fps"] = fps; }

}  // namespace ks
