#include "game/front_end/FPSSettings.h"

#include <nlohmann/json.hpp>

#include "engine/device.h"
#include "engine/engine.h"
#include "engine/log.h"

namespace ks {

FPSSettings::~FPSSettings() {
  if (instance == this) instance = nullptr;
}

void FPSSettings::on_created() {
  if (instance && instance != this) {
    engine().destroy(object());
  } else {
    instance = this;
  }
  if (object().parent() == nullptr) engine().keep_across_scenes(object());
  SetFPS();
}

void FPSSettings::SetFPS() {
  DeviceRam = float(device::memory_mb());
  device::set_target_frame_rate(DeviceRam > 3000.0f ? device::screen_refresh_rate() : 60);
  device::set_never_sleep(true);
  if (device::platform() == Platform::Mobile) device::set_vsync_count(0);
  DisableLogging();
}

void FPSSettings::DisableLogging() {
  if (!keep_terminal_log) log_set_stderr(false);
}

void FPSSettings::dump(nlohmann::json& entry) const {
  entry["DeviceRam"] = DeviceRam;
  entry["target_frame_rate"] = device::target_frame_rate();
}

}  // namespace ks
