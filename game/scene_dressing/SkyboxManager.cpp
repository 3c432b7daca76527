#include "game/scene_dressing/SkyboxManager.h"

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/render_components.h"

namespace ks {

void SkyboxManager::on_start() {
  if (skyboxes.empty()) {
    log_error("Skyboxes not assigned in the inspector!");
    return;
  }
  start_sequence(turn());
}

void SkyboxManager::put_sky() {
  if (currentSkyboxIndex < 0 || size_t(currentSkyboxIndex) >= skyboxes.size()) {
    log_warning("SkyboxManager: no sky {} among {}; the sky is left as it is", currentSkyboxIndex, skyboxes.size());
    return;
  }
  RenderSettings::current().skybox = skyboxes[size_t(currentSkyboxIndex)];
}

Sequence SkyboxManager::turn() {
  put_sky();
  m_angle = 0.0f;
  while (true) {
    if (m_angle >= 90.0f) {
      put_sky();
      m_angle = 0.0f;
    }
    m_angle += rotationSpeed * engine().time().delta;
    if (Material* sky = RenderSettings::current().skybox.get()) sky->set_float("_Rotation", m_angle);
    co_await next_frame();
  }
}

void SkyboxManager::dump(nlohmann::json& entry) const {
  entry["angle"] = m_angle;
  entry["currentSkyboxIndex"] = currentSkyboxIndex;
}

}  // namespace ks
