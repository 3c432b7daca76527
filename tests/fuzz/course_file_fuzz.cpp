// The second generation's course file reader: any text either reads or is refused with a
// SceneBuildError naming the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/log.h"
#include "engine/scene.h"
#include "scenes/second/course_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (ks::log_disable(), true);
  (void)quiet;
  try {
    ks::parse_course(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json");
  } catch (const ks::SceneBuildError& e) {
    if (std::string_view(e.what()).rfind("fuzz.json: ", 0) != 0) __builtin_trap();
  }
  return 0;
}
