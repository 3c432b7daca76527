// The classic level file's reader: any text either reads or is refused with a SceneBuildError.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/log.h"
#include "engine/scene.h"
#include "scenes/game_play/level_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (ks::log_disable(), true);
  (void)quiet;
  try {
    ks::parse_classic_levels(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json");
  } catch (const ks::SceneBuildError&) {}
  return 0;
}
