#pragma once
// Reading a data file whole, for every asset the game loads (sounds, fonts, pictures, level files,
// scripts). Nothing here throws: a folder where a file should be, a file that cannot be read or one
// larger than its kind allows comes back as a reason that the caller puts in its one log line.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ks {

/// Reads `file` into `out`; std::nullopt on success, else why not ("is a folder", "larger than
/// 64 MiB", the system's reason). `out` is left empty on failure.
std::optional<std::string> read_file_bytes(const std::filesystem::path& file, size_t max_bytes,
                                           std::vector<uint8_t>& out);
/// The same into a string.
std::optional<std::string> read_file_text(const std::filesystem::path& file, size_t max_bytes, std::string& out);

}  // namespace ks
