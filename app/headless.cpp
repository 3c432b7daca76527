#include "app/headless.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "engine/audio_backend.h"
#include "engine/audio_listener.h"
#include "engine/device.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "platform/ad_gateway.h"
#include "platform/analytics_log.h"
#include "platform/permissions.h"
#include "platform/push_client.h"
#include "platform/remote_config_client.h"
#include "render/sdl_audio_backend.h"
#include "scenes/level_launch.h"

namespace ks {
namespace {
AudioSystem g_audio_system;

const char* env_or_empty(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

void start_online_services(const RunSetup& setup) {
  const Options& o = setup.options;
  RemoteConfigSettings rc;
  rc.source = o.remote_config;
  rc.cache_file = setup.data_dir / "remote_config_cache.json";
  RemoteConfigClient& client = RemoteConfigClient::create(rc);
  log_info("remote config: from {}", client.source_name());

  permissions::set_store_file(setup.data_dir / "permissions.json");
  permissions::set_headless_answer(o.notifications == "allow");
  permissions::set_windowed(!o.headless);

  if (o.push_broker.empty()) {
    log_info("push: no broker configured (--push-broker); push messaging is off");
    return;
  }
  const auto broker = parse_host_port(o.push_broker);  // checked when the options were read
  PushSettings push;
  push.host = broker->first;
  push.port = broker->second;
  push.username = env_or_empty("KERBSIDE_PUSH_USER");
  push.password = env_or_empty("KERBSIDE_PUSH_PASSWORD");
  push.ca_file = env_or_empty("KERBSIDE_PUSH_CAFILE");
  PushClient::create(push);
}
}  // namespace

void start_game(Engine& e, const RunSetup& setup) {
  if (setup.options.headless) {
    audio::set_backend(std::make_unique<NullAudioBackend>(audio::mixer()));
    // A headless run never starts programs on the machine: an address the game opens is only logged.
    device::set_url_opener([](const std::string& url) {
      log_info("open url (headless, not opened): {}", url);
      return true;
    });
  } else
    audio::set_backend(std::make_unique<SdlAudioBackend>(audio::mixer()));
  e.add_system(&g_audio_system);
  AnalyticsLog::set_data_dir(setup.data_dir);
  if (!setup.options.no_ads) {
    AdConfig ads;
    parse_ad_mode(setup.options.ads, ads);  // checked when the options were read
    ads.seed = setup.options.seed;
    ads.debug = setup.options.ads_debug;
    AdGateway::create(ads);
  }
  start_online_services(setup);
  if (setup.options.level)
    launch_classic_level(e, *setup.options.level, setup.options.vehicle, setup.options.weather);
  else
    e.load_scene_now(setup.start_scene);
}

void stop_game(Engine& e) {
  PushClient::destroy();
  RemoteConfigClient::destroy();
  AdGateway::destroy();
  e.remove_system(&g_audio_system);
}

int run_headless(Engine& e, const RunSetup& setup, Scenario& scenario) {
  const Options& o = setup.options;
  start_game(e, setup);
  ScenarioPlayer player(std::move(scenario));
  InputRecorder recorder;
  if (!o.record.empty() && recorder.open(o.record))
    player.set_listener([&recorder](const ScenarioEvent& ev, double now) { recorder.event(ev, now); });
  const double ft = o.frame_time;
  int64_t ran = 0;
  int64_t limit = -1;
  if (o.frames) limit = *o.frames;
  if (o.seconds) {
    const int64_t by_time = int64_t(std::ceil(*o.seconds / ft - 1e-9));
    limit = limit < 0 ? by_time : std::min(limit, by_time);
  }
  const auto started = std::chrono::steady_clock::now();
  for (int64_t n = 0; limit < 0 || n < limit; ++n) {
    if (o.realtime) std::this_thread::sleep_until(started + std::chrono::duration<double>(double(n) * ft));
    e.input().begin_frame();
    if (!player.run_due(e, double(n) * ft)) break;
    recorder.frame(double(n) * ft, e.input());
    e.frame(float(ft));
    ran = n + 1;
    if (e.quit_requested()) break;
    if (limit < 0 && player.finished() && n > 0 && !o.script.empty()) {
      // A script without quit and no limit: stop once nothing is left to play.
      break;
    }
    if (limit < 0 && o.script.empty()) {
      log_warning("a headless run needs --frames, --seconds or a script: stopping after one frame");
      break;
    }
  }
  recorder.finish(double(ran) * ft);
  stop_game(e);
  return 0;
}

}  // namespace ks
