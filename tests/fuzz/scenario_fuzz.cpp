// The scenario-script parser: any text either parses or names its first bad line; never throws.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ks::Scenario s;
  const auto err = ks::parse_scenario(std::string(reinterpret_cast<const char*>(data), size), "fuzz.txt", s);
  if (err && err->message.rfind("fuzz.txt:", 0) != 0) __builtin_trap();  // an error must name the file
  return 0;
}
