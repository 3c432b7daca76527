#include "platform/analytics_log.h"

#include <chrono>
#include <fstream>
#include <mutex>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/log.h"

namespace ks::AnalyticsLog {
namespace {

std::mutex g_mutex;
std::filesystem::path g_file;
bool g_write_failed = false;

}  // namespace

// Resets the failure flag so that a new folder gets a warning of its own.
void set_data_dir(const std::filesystem::path& dir) {
  std::lock_guard lock(g_mutex);
  g_file = dir.empty() ? std::filesystem::path() : dir / "analytics.jsonl";
  g_write_failed = false;
}

std::filesystem::path file_path() {
  std::lock_guard lock(g_mutex);
  return g_file;
}

void log_event(std::string_view name) {
  log_info("analytics: {}", name);
  std::lock_guard lock(g_mutex);
  if (g_file.empty()) return;
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
  // The name goes through the JSON writer so quotes and control characters stay valid JSON.
  const std::string line =
      fmt::format("{{\"t\": {}.{:03d}, \"event\": {}}}\n", ms / 1000, int(ms % 1000),
                  nlohmann::json(std::string(name)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  std::ofstream out(g_file, std::ios::app | std::ios::binary);
  if (out) out << line;
  if (!out) {
    if (!g_write_failed) log_warning("analytics: cannot write {}: events are only logged", g_file.string());
    g_write_failed = true;
  }
}

}  // namespace ks::AnalyticsLog
