#pragma once
// The analytics event logger: each event is a name only. Events go to the log as
// "analytics: NAME" and, once a data folder is set, are appended to analytics.jsonl there as one
// JSON object per line: {"t": unix seconds with milliseconds, "event": NAME}.
#include <filesystem>
#include <string_view>

namespace ks::AnalyticsLog {

/// Records one event (main thread; a file that cannot be written is logged once and skipped).
void log_event(std::string_view name);
/// Where analytics.jsonl goes; an empty path means log lines only.
void set_data_dir(const std::filesystem::path& dir);
/// The file events are appended to, or empty when there is none.
std::filesystem::path file_path();

}  // namespace ks::AnalyticsLog
