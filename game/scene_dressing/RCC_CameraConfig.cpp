#include "game/scene_dressing/RCC_CameraConfig.h"

#include <nlohmann/json.hpp>

#include "game/Basic_Game_Temp/Game_Scripts/Game_Manager.h"

namespace ks {

RCC_CameraConfig::RCC_CameraConfig() {
  register_op("SetCameraSettings", [this] { SetCameraSettings(); });
}

void RCC_CameraConfig::on_enabled() {
  if (!RCCAMERA)
    if (const Game_Manager* gm = Game_Manager::_Instance)
      if (GameObject* rig = gm->Rcc_camera.get()) RCCAMERA = rig->get_component<FollowCamera>();
  SetCameraSettings();
}

void RCC_CameraConfig::SetCameraSettings() {
  if (FollowCamera* cam = RCCAMERA.get()) {
    cam->distance = distance;
    cam->height = height;
  }
}

void RCC_CameraConfig::dump(nlohmann::json& entry) const {
  entry["camera_distance"] = distance;
  entry["camera_height"] = height;
}

}  // namespace ks
