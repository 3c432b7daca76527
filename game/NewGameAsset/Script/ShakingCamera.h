#pragma once
// A camera shake: for `duration` seconds the component's own object is put at its rest position
// plus a random point inside a sphere whose radius goes from `amplitude` to `finalAmplitude` along
// the curve; then it comes back exactly to the rest position and the component switches itself off.
// The rest position is taken from `target` when the component is created (its own object unless
// set), the offset is always applied to its own object.
#include <functional>

#include "engine/component.h"
#include "game/scene_ref.h"

namespace ks {

class ShakingCamera : public Component {
 public:
  /// 0..1 of the shake done to 0..1 of the way from amplitude to final amplitude.
  using Curve = std::function<float(float)>;

  ShakingCamera();
  ~ShakingCamera() override;
  std::string_view type_name() const override { return "ShakingCamera"; }

  ObjRef target;
  float defaultDuration = 0.5f;
  float defaultAmplitude = 0.75f;
  float defaultFinalAmplitude = 0.25f;
  Curve defaultAmplitudeCurve = [](float t) { return t; };
  float duration = 0.0f;
  float remainingTime = 0.0f;
  float amplitude = 0.0f;
  float finalAmplitude = 0.0f;
  Curve amplitudeCurve;
  Vec3 initialPosition{0.0f};
  static inline ShakingCamera* sk = nullptr;

  /// A duration not above 0, or an amplitude below 0, means the default; no curve, the default curve.
  void Shake(float duration = -1.0f, float amplitude = -1.0f, float finalAmplitude = -1.0f, Curve amplitudeCurve = {});

  void on_update() override;
  void dump(nlohmann::json& entry) const override;

 protected:
  void on_created() override;
};

}  // namespace ks
