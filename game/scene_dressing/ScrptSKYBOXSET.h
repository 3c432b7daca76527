#pragma once
// An environment scene's sky and fog, applied at the end of the frame the scene starts in (after the
// base scene's own set-up), and the old or new driving surroundings picked at once from the saved
// driving mode: "DrivingOldMod1" wins over "DrivingNewMod4"; with neither, both keep their scene state.
#include <memory>

#include "engine/component.h"
#include "engine/math.h"
#include "game/scene_ref.h"

namespace ks {

class Material;

class ScrptSKYBOXSET : public Component {
 public:
  std::string_view type_name() const override { return "ScrptSKYBOXSET"; }

  std::shared_ptr<Material> SkyboxMateril;
  ObjRef OldDrivingEnvironmnt;
  ObjRef NewDrivingEnvironmnt;
  Vec4 fogColor{0.5f, 0.5f, 0.5f, 1.0f};
  float fogNearDistance = 0.0f;
  float fogFarDistance = 100.0f;

 protected:
  void on_start() override;

 private:
  Sequence apply_sky();
};

}  // namespace ks
