#pragma once
// Reading a JSON object that arrived from outside (a push message, a remote-config template): what
// is wrong with a bad text is said in one short line for the log, never thrown.
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace ks {

/// The object in `text`, or nothing with `why` saying what the text is instead ("not JSON (at byte
/// 12)"; `not_object` when it is JSON but not an object).
inline std::optional<nlohmann::json> parse_json_object(std::string_view text, std::string& why,
                                                       std::string_view not_object) {
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    why = fmt::format("not JSON (at byte {})", e.byte);
    return std::nullopt;
  } catch (const nlohmann::json::exception&) {
    // A number beyond a double's range (1e999) is an out_of_range, not a parse_error.
    why = "not JSON (a number too large)";
    return std::nullopt;
  }
  if (!doc.is_object()) {
    why = std::string(not_object);
    return std::nullopt;
  }
  return doc;
}

}  // namespace ks
