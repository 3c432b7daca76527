// The remote configuration's template reader: any text either reads into values the client can hand
// out and cache, or is refused with a reason fit for one log line (valid UTF-8, bounded).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "engine/utf8.h"
#include "platform/remote_config_client.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why;
  const auto values =
      ks::RemoteConfigClient::parse_template(std::string_view(reinterpret_cast<const char*>(data), size), why);
  if (!values) {
    if (why.empty() || why.size() > 400 || !ks::is_valid_utf8(why)) __builtin_trap();
    return 0;
  }
  // What was read must write back as the cache does and read again the same.
  nlohmann::json params = nlohmann::json::object();
  for (const auto& [key, v] : *values) {
    if (key.empty() || key.size() > 256) __builtin_trap();
    if (const double* d = std::get_if<double>(&v); d && !std::isfinite(*d)) __builtin_trap();
    const char* type = std::holds_alternative<bool>(v)     ? "bool"
                       : std::holds_alternative<double>(v) ? "number"
                                                           : "string";
    params[key] = {{"type", type}, {"value", std::visit([](const auto& x) { return nlohmann::json(x); }, v)}};
  }
  const std::string text = nlohmann::json{{"version", 1}, {"parameters", params}}.dump();
  std::string again_why;
  const auto again = ks::RemoteConfigClient::parse_template(text, again_why);
  if (!again || *again != *values) __builtin_trap();
  return 0;
}
