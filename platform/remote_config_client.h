#pragma once
// The remote-configuration client: a table of named values (text, number or flag) that a template
// fetched from an address replaces.
//
// Rules a caller relies on:
//   - Every operation is made on the main thread and returns at once; fetch and activate finish on
//     a worker thread and their tasks complete at the start of a later frame (await them with
//     wait_for(task) in a timed sequence, or poll is_done()).
//   - Values come from the active template first, then from the defaults; a key neither knows
//     reads as empty text, 0 or false.
//   - A fetch that fails (no answer in time, an error status, a template over the size limit or
//     not valid) writes one log line naming the source and the reason, and keeps every value.
//   - After several failures in a row the client stops asking for a while (throttled), then asks
//     again; the pause doubles each time it throttles, up to an hour.
//   - The last template activated is kept in the cache file and is active again at the next start,
//     so a game that starts offline keeps the switches it last had.
//
// The template is a JSON object {"parameters": {KEY: {"type": "bool"|"number"|"string",
// "value": ...}}}, each value of the type it names.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/sequence.h"

namespace ks {

using RemoteValue = std::variant<std::string, double, bool>;
/// Named values, as handed to set_defaults.
using RemoteDefaults = std::map<std::string, RemoteValue, std::less<>>;

enum class LastFetchStatus { Success, Failure, Pending };
enum class FetchFailureReason { Invalid, Throttled, Error };

struct ConfigInfo {
  using Clock = std::chrono::system_clock;
  LastFetchStatus last_fetch_status = LastFetchStatus::Pending;
  /// Why the last fetch failed (read when last_fetch_status is Failure).
  FetchFailureReason last_fetch_failure_reason = FetchFailureReason::Error;
  /// While throttled, no fetch is made before this time.
  Clock::time_point throttled_until{};
  /// When a fetch last succeeded (the epoch when none has).
  Clock::time_point fetch_time{};
};

/// An asynchronous step of the client; done() at the start of the frame after it finished.
class RemoteTask : public AsyncOperation {
 public:
  enum class Outcome { Running, Completed, Faulted, Cancelled };
  Outcome outcome = Outcome::Running;
  /// For activate: whether fetched values replaced the active ones.
  bool activated = false;
  std::string error;
  bool is_faulted() const { return outcome == Outcome::Faulted; }
  bool is_cancelled() const { return outcome == Outcome::Cancelled; }
  void complete(Outcome o, std::string why = {}) {
    outcome = o;
    error = std::move(why);
    finish();
  }
};

struct RemoteConfigSettings {
  /// An http, https or file address, or a file path; empty for the template shipped with the game.
  std::string source;
  /// Where the last activated template is kept between runs; empty for none.
  std::filesystem::path cache_file;
  long connect_timeout_ms = 5000;
  long total_timeout_ms = 10000;
  size_t max_bytes = 256 * 1024;
  /// Failures in a row after which the client stops asking for throttle_seconds.
  int failures_before_throttle = 3;
  double throttle_seconds = 60.0;
  /// The wall clock throttling is measured on (tests set their own); empty for the system clock.
  std::function<std::chrono::system_clock::time_point()> clock;
};

class RemoteConfigClient {
 public:
  /// The client, or nullptr when none was made (everything then reads as unknown).
  static RemoteConfigClient* instance();
  /// Makes the client (replacing one that exists) and activates the cached template, if any.
  static RemoteConfigClient& create(RemoteConfigSettings settings);
  /// Removes the client; tasks still running end cancelled.
  static void destroy();

  RemoteConfigClient(const RemoteConfigClient&) = delete;
  RemoteConfigClient& operator=(const RemoteConfigClient&) = delete;
  ~RemoteConfigClient();

  /// Adds to (and overrides) the defaults; the task completes at the next frame.
  std::shared_ptr<RemoteTask> set_defaults(const RemoteDefaults& defaults);
  /// Asks the source for its template unless one was fetched less than `cache_expiration_seconds`
  /// ago (0: always ask). Faulted when the fetch failed or the client is throttled.
  std::shared_ptr<RemoteTask> fetch(double cache_expiration_seconds);
  /// Makes the last fetched template the active one (activated is false when there was nothing new).
  std::shared_ptr<RemoteTask> activate();

  ConfigInfo info() const;
  /// Every key of the active template and of the defaults, sorted.
  std::vector<std::string> keys() const;
  bool has_key(std::string_view key) const;
  /// Flags read as "true" / "false", numbers in their shortest form.
  std::string get_string(std::string_view key) const;
  /// Text that is not wholly a number reads as 0; flags as 1 and 0.
  double get_number(std::string_view key) const;
  /// Text reads as true for "true", "1", "yes" or "on" in any case; numbers when not 0.
  bool get_bool(std::string_view key) const;

  /// The source as it appears in log lines (no password or query).
  const std::string& source_name() const;
  const RemoteConfigSettings& settings() const;
  /// Failed fetches since the last good one.
  int failures_in_a_row() const;

  /// Reads a template; the reason it is not valid otherwise (for tests and the cache).
  static std::optional<std::map<std::string, RemoteValue, std::less<>>> parse_template(std::string_view text,
                                                                                       std::string& why);

 private:
  struct Impl;
  explicit RemoteConfigClient(RemoteConfigSettings settings);
  std::shared_ptr<Impl> m;
};

/// The date-time text of a point in time as the game logs it: "2026-12-24 08:37:04 UTC".
std::string format_date_time(std::chrono::system_clock::time_point t);
const char* fetch_status_name(LastFetchStatus s);
const char* failure_reason_name(FetchFailureReason r);

}  // namespace ks
