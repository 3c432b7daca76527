#include "engine/log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>
#include <system_error>

#include "engine/utf8.h"

namespace ks {
namespace {

constexpr size_t kMaxKeptLines = 50000;
constexpr size_t kDropBlock = 10000;

struct LogState {
  std::mutex mutex;
  std::vector<LogLine> lines;
  std::FILE* file = nullptr;
  std::filesystem::path path;
  LogRotation rotation;
  size_t bytes = 0;
  bool enabled = true;
  bool to_stderr = true;
};

LogState& state() {
  static LogState s;
  return s;
}

// Moves file.(k-1) to file.k down to the current file to file.1, dropping the oldest, and starts an
// empty current file. Errors are not logged (this is the log): at worst a file stays where it was.
void open_rotated(LogState& s) {
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
  s.bytes = 0;
  std::error_code ec;
  const auto numbered = [&](int k) {
    std::filesystem::path p = s.path;
    p += "." + std::to_string(k);
    return p;
  };
  if (s.rotation.keep_runs == 0) {
    std::filesystem::remove(s.path, ec);
  } else {
    std::filesystem::remove(numbered(s.rotation.keep_runs), ec);
    for (int k = s.rotation.keep_runs - 1; k >= 1; --k)
      if (std::filesystem::exists(numbered(k), ec)) std::filesystem::rename(numbered(k), numbered(k + 1), ec);
    if (std::filesystem::exists(s.path, ec)) std::filesystem::rename(s.path, numbered(1), ec);
  }
  s.file = std::fopen(s.path.c_str(), "w");
}

}  // namespace

const char* log_level_name(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

void log_line(LogLevel level, std::string_view raw) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (!s.enabled) return;
  // The kept lines are for the dump; a long session must not grow them without end. The oldest go
  // first, in blocks so that the vector is not shifted on every line.
  if (s.lines.size() >= kMaxKeptLines) {
    s.lines.erase(s.lines.begin(), s.lines.begin() + kDropBlock);
  }
  // Lines quote names and values from outside; the dump writes them as JSON, which needs UTF-8.
  s.lines.push_back({level, valid_utf8(raw)});
  const std::string_view text = s.lines.back().text;
  if (s.to_stderr) std::fprintf(stderr, "[%s] %.*s\n", log_level_name(level), int(text.size()), text.data());
  if (s.file) {
    const int n = std::fprintf(s.file, "[%s] %.*s\n", log_level_name(level), int(text.size()), text.data());
    std::fflush(s.file);
    if (n > 0) s.bytes += size_t(n);
    if (s.bytes >= s.rotation.max_bytes) open_rotated(s);
  }
}

void log_open_file(const std::filesystem::path& file, LogRotation rotation) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.path = file;
  s.rotation = rotation;
  s.rotation.keep_runs = std::max(rotation.keep_runs, 0);
  s.rotation.max_bytes = std::max<size_t>(rotation.max_bytes, 1024);
  open_rotated(s);
}

void log_disable() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.enabled = false;
}

bool log_enabled() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  return s.enabled;
}

void log_set_stderr(bool on) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.to_stderr = on;
}

std::vector<LogLine> log_lines() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  return s.lines;
}

void log_reset() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.lines.clear();
  s.enabled = true;
}

}  // namespace ks
