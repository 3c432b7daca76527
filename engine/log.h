#pragma once
// One log for the whole game. Lines may come from any thread; they go to standard error, to the log
// file in the data folder once one is opened, and to an in-memory list that the headless dump reports.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace ks {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

/// Writes one line at the given level (thread-safe).
void log_line(LogLevel level, std::string_view text);
inline void log_info(std::string_view text) { log_line(LogLevel::Info, text); }
inline void log_warning(std::string_view text) { log_line(LogLevel::Warning, text); }
inline void log_error(std::string_view text) { log_line(LogLevel::Error, text); }

template <class... A>
void log_info(fmt::format_string<A...> f, A&&... a) {
  log_line(LogLevel::Info, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void log_warning(fmt::format_string<A...> f, A&&... a) {
  log_line(LogLevel::Warning, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void log_error(fmt::format_string<A...> f, A&&... a) {
  log_line(LogLevel::Error, fmt::format(f, std::forward<A>(a)...));
}

/// How much log the data folder keeps: the files of the last `keep_runs` runs beside the current
/// one (file.1 newest), and a run's file is rotated the same way once it passes `max_bytes`.
struct LogRotation {
  int keep_runs = 4;
  size_t max_bytes = size_t(4) << 20;
};

/// Starts a new log file for this run, rotating the older ones; lines written before are not
/// repeated there.
void log_open_file(const std::filesystem::path& file, LogRotation rotation = {});
/// Switches all log output off for the rest of the run (the game's frame settings ask for this).
void log_disable();
bool log_enabled();
/// Standard error output on or off (tests turn it off to keep their output readable).
void log_set_stderr(bool on);
/// Every line written so far, in order (copy); a very long run keeps only its last 40,000 or more.
std::vector<LogLine> log_lines();
/// Forgets the kept lines and turns output back on (tests only).
void log_reset();
const char* log_level_name(LogLevel level);

}  // namespace ks
