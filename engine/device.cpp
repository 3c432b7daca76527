#include "engine/device.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "engine/log.h"

extern char** environ;

namespace ks::device {

namespace {

struct State {
  int memory_override = 0;
  int refresh_rate = 60;
  std::optional<bool> vibration;
  std::function<void()> rumble;
  std::function<void(float, float)> strength_rumble;
  int rumbles = 0;
  float last_rumble = 0.0f;
  bool reachable = true;
  std::function<bool(const std::string&)> opener;
};

State& state() {
  static State s;
  return s;
}

bool iequals_prefix(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

// True means that xdg-open was started, not that it opened the address; its exit status is
// dropped.
bool spawn_opener(const std::string& url) {
  // An argument vector, never a shell: nothing in the address can become a command.
  std::string program = "xdg-open";
  // argv needs writable char pointers, hence the local copies, which must live until posix_spawnp
  // returns.
  std::string arg = url;
  char* argv[] = {program.data(), arg.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
  if (rc != 0) {
    log_warning("open_url: cannot start xdg-open ({})", rc);
    return false;
  }
  // The opener returns quickly; reap it off the main thread so it leaves no zombie behind.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

}  // namespace

Platform platform() { return has_engine() ? engine().platform() : Platform::Desktop; }

int parse_meminfo_mb(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // When the last line has no newline this goes past the end of the text, which ends the loop.
    pos = end + 1;
    if (!line.starts_with("MemTotal:")) continue;
    // Drops the 9 characters of "MemTotal:". The blanks after it must go too, because from_chars
    // does not skip leading whitespace.
    line.remove_prefix(9);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    long long kb = 0;
    auto [p, ec] = std::from_chars(line.data(), line.data() + line.size(), kb);
    if (ec != std::errc() || kb < 0) return 0;
    // from_chars stops at the blank before the unit, so "MemTotal:  16384000 kB" gives 16384000 /
    // 1024 = 16000.
    return int(kb / 1024);
  }
  return 0;
}

int memory_mb() {
  if (state().memory_override > 0) return state().memory_override;
  std::ifstream f("/proc/meminfo");
  if (!f) return 0;
  std::stringstream ss;
  ss << f.rdbuf();
  return parse_meminfo_mb(ss.str());
}

void set_memory_mb(int mb) { state().memory_override = mb; }

int screen_refresh_rate() { return state().refresh_rate; }
void set_screen_refresh_rate(int hz) { state().refresh_rate = hz > 0 ? hz : 60; }

// The pacing functions and quit() use the engine without the has_engine() check that platform()
// makes, so call them only while an engine exists.
void set_target_frame_rate(int fps) { engine().target_frame_rate = fps; }
int target_frame_rate() { return engine().target_frame_rate; }
void set_vsync_count(int count) { engine().vsync_count = count; }
int vsync_count() { return engine().vsync_count; }
void set_never_sleep(bool on) { engine().never_sleep = on; }
bool never_sleep() { return engine().never_sleep; }

bool vibration_supported() {
  if (state().vibration) return *state().vibration;
  return platform() == Platform::Mobile;
}

void set_vibration_supported(bool on) { state().vibration = on; }

void vibrate() {
  log_info("vibrate");
  if (state().rumble) state().rumble();
}

void set_rumble_hook(std::function<void()> hook) { state().rumble = std::move(hook); }

void rumble(float strength, float seconds) {
  const float s = std::isfinite(strength) ? std::clamp(strength, 0.0f, 1.0f) : 0.0f;
  if (s <= 0.0f || !(seconds > 0.0f)) return;
  ++state().rumbles;
  state().last_rumble = s;
  if (state().strength_rumble) {
    state().strength_rumble(s, std::min(seconds, 2.0f));
  } else if (state().rumble) {
    state().rumble();
  }
}

int rumble_count() { return state().rumbles; }
float last_rumble_strength() { return state().last_rumble; }

void set_strength_rumble_hook(std::function<void(float, float)> hook) { state().strength_rumble = std::move(hook); }

bool internet_reachable() { return state().reachable; }
void set_internet_reachable(bool on) { state().reachable = on; }

void quit() { engine().quit(); }

bool is_openable_url(std::string_view url) {
  for (char c : url) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F) return false;
  }
  size_t rest = 0;
  if (iequals_prefix(url, "https://"))
    rest = 8;
  else if (iequals_prefix(url, "http://"))
    rest = 7;
  else
    return false;
  // The host: up to the path, query or fragment, and not empty.
  const std::string_view after = url.substr(rest);
  const size_t host_end = after.find_first_of("/?#");
  const std::string_view authority = after.substr(0, host_end);
  if (authority.empty() || authority.find('\\') != std::string_view::npos) return false;
  const size_t at = authority.rfind('@');
  const std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
  return !host.empty() && host.front() != ':';
}

bool open_url(std::string_view url) {
  if (!is_openable_url(url)) {
    // Shown with its control characters masked, so a refused address cannot forge log lines.
    std::string shown(url.substr(0, 200));
    for (char& c : shown)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    log_warning("open_url: refused '{}': only http and https addresses without spaces open", shown);
    return false;
  }
  const std::string u(url);
  log_info("open_url {}", u);
  // A replacement opener takes over completely: its result is returned, and xdg-open is not tried
  // when it fails.
  if (state().opener) return state().opener(u);
  return spawn_opener(u);
}

void set_url_opener(std::function<bool(const std::string& url)> opener) { state().opener = std::move(opener); }

// Also drops the rumble hook and the replacement opener; the pacing values live in the engine and
// keep what was set.
void reset() { state() = State{}; }

}  // namespace ks::device
