#pragma once
// Blocking downloads for the online clients' worker threads, over libcurl (kept out of this header).
// Only http, https and file addresses are fetched, redirects only to http and https; every transfer
// has a connect time-out, a total time-out and a size limit, and can be cancelled from another thread.
#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

namespace ks::http {

struct Limits {
  long connect_timeout_ms = 5000;
  long total_timeout_ms = 10000;
  size_t max_bytes = 256 * 1024;
  /// Reaching max_bytes ends the transfer as a success with what arrived (a probe of a large file).
  bool stop_at_limit = false;
};

struct Result {
  bool ok = false;
  long status = 0;    ///< HTTP status (0 for file addresses and failed connections)
  std::string body;   ///< what arrived (complete only when ok)
  std::string error;  ///< why it failed, in words: "HTTP status 500", "timed out after 200 ms"
};

/// True for http://, https:// and file:// addresses (scheme in any case).
bool is_fetchable(std::string_view url);
/// The address as it may appear in the log: scheme, host, port and path, without a user name,
/// password, query or fragment.
std::string loggable(std::string_view url);
/// Downloads `url` (worker threads only). A set `cancel` ends the transfer with the error "cancelled".
Result get(const std::string& url, const Limits& limits, const std::atomic<bool>* cancel = nullptr);
/// The libcurl build's version and whether it speaks https, for the dependency check.
std::string library_version();
bool supports_https();

}  // namespace ks::http
