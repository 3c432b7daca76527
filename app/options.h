#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace ks {

struct Options {
  bool headless = false;
  std::optional<int64_t> frames;
  std::optional<double> seconds;
  double frame_time = 1.0 / 60.0;
  bool realtime = false;  ///< a headless run keeps pace with the clock (online services need real time)
  uint64_t seed = 1;
  std::string data_dir;
  std::string scene;                   // name or build index; empty = build index 0
  std::string generation = "classic";  // which build table: classic or second
  bool list_scenes = false;
  /// The terminal keeps the log for the whole run (the frame settings switch it off otherwise).
  bool verbose = false;
  std::string script;
  std::string dump;
  std::string record;  ///< write the session's input as a scenario script
  // platform and stand-ins
  std::string platform = "desktop";
  bool no_ads = false;
  std::string ads = "always";
  bool ads_debug = false;
  // online services
  std::string remote_config;           ///< http, https or file address of the remote template; empty: shipped
  std::string push_broker;             ///< HOST:PORT of the MQTT broker; empty: push messaging off
  std::string notifications = "deny";  ///< a headless run's answer to the notification permission
  // a classic level without the menu
  std::optional<int> level;
  std::string level_text;  ///< as typed; checked by check_level_choice
  int vehicle = 0;
  std::string weather = "day";
  // window
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  std::string screenshot;
  double screenshot_at = 1.0;
  bool quit_after_screenshot = false;
  std::optional<float> render_scale;  ///< of the 3D scene; the renderer chooses when unset
};

/// Parses the command line. Returns the exit status to stop with (help, bad options), or nothing to run.
std::optional<int> parse_options(int argc, char** argv, Options& out);

/// Checks --level against the levels the game offers and --vehicle against the garage of `garage_size`
/// cars; the message to print when one is refused.
std::optional<std::string> check_level_choice(const std::string& level_text, int vehicle, int garage_size,
                                              std::optional<int>& level_out);

}  // namespace ks
