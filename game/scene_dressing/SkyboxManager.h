#pragma once
// Turns the scene's sky: from 0 to 90 degrees at rotationSpeed degrees per second, then back to 0 with
// the same sky material put in place again, over and over.
#include <memory>
#include <vector>

#include "engine/component.h"

namespace ks {

class Material;

class SkyboxManager : public Component {
 public:
  std::string_view type_name() const override { return "SkyboxManager"; }

  std::vector<std::shared_ptr<Material>> skyboxes;
  float rotationSpeed = 10.0f;
  /// Set per scene; nothing changes it.
  int32_t currentSkyboxIndex = 0;

  /// The angle the sky was last given.
  float angle() const { return m_angle; }

  void dump(nlohmann::json& entry) const override;

 protected:
  void on_start() override;

 private:
  Sequence turn();
  void put_sky();
  float m_angle = 0.0f;
};

}  // namespace ks
