/*
 * Keeps one process-wide log state, built on first use, whose mutex is held whenever its fields
 * are read or changed. log_line appends to the kept list first, then writes to standard error and
 * the open file under the same lock, so all three hold lines in the same order.
 */
#include "engine/log.h"

#include <cstdio>
#include <mutex>

namespace ks {
namespace {

struct LogState {
  std::mutex mutex;
  std::vector<LogLine> lines;
  std::FILE* file = nullptr;
  bool enabled = true;
  bool to_stderr = true;
};

LogState& state() {
  static LogState s;
  return s;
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

void log_line(LogLevel level, std::string_view text) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (!s.enabled) return;
  s.lines.push_back({level, std::string(text)});
  // A string_view need not end in a zero byte, so the length is passed as the precision.
  if (s.to_stderr) std::fprintf(stderr, "[%s] %.*s\n", log_level_name(level), int(text.size()), text.data());
  if (s.file) {
    std::fprintf(s.file, "[%s] %.*s\n", log_level_name(level), int(text.size()), text.data());
    std::fflush(s.file);
  }
}

void log_open_file(const std::filesystem::path& file) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  // The old file is closed before its pointer is replaced. If fopen fails, the pointer is null and
  // log_line skips file output.
  if (s.file) std::fclose(s.file);
  s.file = std::fopen(file.c_str(), "a");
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
