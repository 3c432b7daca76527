#include "app/options.h"

#include <cctype>
#include <charconv>

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "game/saved_state/level_blocks.h"

#include "platform/push_client.h"

namespace ks {

std::optional<int> parse_options(int argc, char** argv, Options& o) {
  CLI::App cli{"Kerbside: a driving-school and parking game"};
  cli.add_flag("--headless", o.headless, "Run without a window or sound (null renderer, null audio)");
  cli.add_option("--frames", o.frames, "Stop after N frames")->check(CLI::PositiveNumber);
  cli.add_option("--seconds", o.seconds, "Stop after S seconds of unscaled time")->check(CLI::PositiveNumber);
  cli.add_option("--frame-time", o.frame_time, "Frame time of a headless run in seconds (default 1/60)")
      ->check(CLI::Range(1e-4, 1.0));
  cli.add_flag("--realtime", o.realtime,
               "Pace a headless run with the clock, one frame per frame time (it runs as fast as it can otherwise)");
  cli.add_option("--seed", o.seed, "Seed of the game's random generator");
  cli.add_option("--data-dir", o.data_dir,
                 "Folder for the saved state, log and analytics (default: "
                 "$XDG_DATA_HOME/kerbside or ~/.local/share/kerbside)");
  cli.add_option("--scene", o.scene, "Start scene, by name or build index (default: build index 0)");
  cli.add_option("--generation", o.generation, "Front end to play: classic (default) or second")
      ->check(CLI::IsMember({"classic", "second"}));
  cli.add_flag("--list-scenes", o.list_scenes, "Print the build table and exit");
  cli.add_flag("--verbose", o.verbose, "Keep the log on the terminal for the whole run (the log file keeps it anyway)");
  cli.add_option("--script", o.script, "Scenario script to play")->check(CLI::ExistingFile);
  cli.add_option("--dump", o.dump, "Write the game's state as JSON at exit");
  cli.add_option("--record", o.record, "Write the session's input to FILE as a scenario script (--script plays it)");
  cli.add_option("--platform", o.platform, "desktop or mobile (mobile emulates touch behaviour)")
      ->check(CLI::IsMember({"desktop", "mobile"}));
  cli.add_flag("--no-ads", o.no_ads, "Run with no advert gateway at all");
  cli.add_option("--ads", o.ads, "Advert availability: always, never, or a rate from 0 to 1");
  cli.add_flag("--ads-debug", o.ads_debug, "Advert layer in debug mode");
  cli.add_option("--remote-config", o.remote_config,
                 "Address (http, https or file) of the remote configuration template (default: the shipped one)");
  cli.add_option("--push-broker", o.push_broker,
                 "MQTT broker HOST:PORT for push messages (user and password from KERBSIDE_PUSH_USER and "
                 "KERBSIDE_PUSH_PASSWORD, TLS with KERBSIDE_PUSH_CAFILE); push is off without it");
  cli.add_option("--notifications", o.notifications,
                 "A headless run's answer when the game asks to show notifications: allow or deny")
      ->check(CLI::IsMember({"allow", "deny"}));
  cli.add_option(
      "--level", o.level_text,
      fmt::format("Play this classic level at once, as the menu would open it ({})", level_blocks::blocks_text()));
  cli.add_option("--vehicle", o.vehicle, "Garage vehicle for --level (from 0)");
  cli.add_option("--weather", o.weather, "Environment for --level: day, night or parking")
      ->check(CLI::IsMember({"day", "night", "parking"}));
  cli.add_option("--width", o.width, "Window width")->check(CLI::Range(320, 7680));
  cli.add_option("--height", o.height, "Window height")->check(CLI::Range(240, 4320));
  cli.add_flag("--fullscreen", o.fullscreen, "Start in fullscreen");
  cli.add_option("--screenshot", o.screenshot, "Write a PNG of the window to FILE");
  cli.add_option("--screenshot-at", o.screenshot_at, "When to take the screenshot, in unscaled seconds")
      ->check(CLI::NonNegativeNumber);
  cli.add_flag("--quit-after-screenshot", o.quit_after_screenshot, "Quit once the screenshot is written");
  cli.add_option("--render-scale", o.render_scale,
                 "Draw the 3D scene at this fraction of the window's resolution, the UI staying sharp "
                 "(default: 0.6 on a software rasteriser, 1 on a graphics card)")
      ->check(CLI::Range(0.25, 1.0));
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e);
  }
  if (o.ads != "always" && o.ads != "never") {
    try {
      size_t used = 0;
      const double r = std::stod(o.ads, &used);
      if (used != o.ads.size() || r < 0 || r > 1) throw std::invalid_argument("range");
    } catch (const std::exception&) {
      std::fprintf(stderr, "--ads: expected always, never or a rate from 0 to 1, got '%s'\n", o.ads.c_str());
      return 2;
    }
  }
  if (!o.remote_config.empty() && o.remote_config.find("://") != std::string::npos) {
    std::string scheme = o.remote_config.substr(0, o.remote_config.find("://"));
    for (char& c : scheme) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "http" && scheme != "https" && scheme != "file") {
      std::fprintf(stderr, "--remote-config: expected an http, https or file address or a path, got '%s'\n",
                   scheme.c_str());
      return 2;
    }
  }
  if (!o.push_broker.empty() && !parse_host_port(o.push_broker)) {
    std::fprintf(stderr, "--push-broker: expected HOST:PORT with a port from 1 to 65535, got '%s'\n",
                 o.push_broker.c_str());
    return 2;
  }
  return std::nullopt;
}

std::optional<std::string> check_level_choice(const std::string& text, int vehicle, int garage_size,
                                              std::optional<int>& level_out) {
  level_out.reset();
  if (text.empty()) return std::nullopt;
  int v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || p != text.data() + text.size())
    return fmt::format("--level: '{}' is not a level number; the levels are {}", text, level_blocks::blocks_text());
  if (!level_blocks::exists(v))
    return fmt::format("--level: there is no level {}; the levels are {}", v, level_blocks::blocks_text());
  if (vehicle < 0 || vehicle >= garage_size)
    return fmt::format("--vehicle: there is no vehicle {} in the garage; the vehicles are 0-{}", vehicle,
                       garage_size - 1);
  level_out = v;
  return std::nullopt;
}

}  // namespace ks
