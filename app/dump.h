#pragma once
#include <filesystem>

#include <nlohmann/json.hpp>

namespace ks {

class Engine;

/// The game's state as JSON: time, scenes, objects (with each component's own state), prefs, log.
nlohmann::json make_dump(const Engine& e);
/// Writes the dump; false (and a log line) when the file cannot be written.
bool write_dump(const Engine& e, const std::filesystem::path& file);

}  // namespace ks
