#include "game/NewGameAsset/Script/ShakingCamera.h"

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/random.h"

namespace ks {

namespace {
Vec3 inside_unit_sphere() {
  for (;;) {
    const Vec3 p(rng().range(-1.0f, 1.0f), rng().range(-1.0f, 1.0f), rng().range(-1.0f, 1.0f));
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}
}  // namespace

ShakingCamera::ShakingCamera() {
  register_op("Shake", [this] { Shake(); });
}

ShakingCamera::~ShakingCamera() {
  if (sk == this) sk = nullptr;
}

void ShakingCamera::on_created() {
  sk = this;
  if (!target) target = object();
  initialPosition = target->local_position();
}

void ShakingCamera::Shake(float d, float a, float fa, Curve curve) {
  duration = d > 0.0f ? d : defaultDuration;
  amplitude = a >= 0.0f ? a : defaultAmplitude;
  finalAmplitude = fa >= 0.0f ? fa : defaultFinalAmplitude;
  amplitudeCurve = curve ? std::move(curve) : defaultAmplitudeCurve;
  remainingTime = duration;
  set_enabled(true);
}

void ShakingCamera::on_update() {
  if (remainingTime > 0.0f) {
    const float t = amplitudeCurve ? amplitudeCurve(1.0f - remainingTime / duration) : 1.0f - remainingTime / duration;
    const float a = (1.0f - t) * amplitude + t * finalAmplitude;
    object().set_local_position(initialPosition + a * inside_unit_sphere());
    remainingTime -= engine().time().delta;
  } else {
    remainingTime = 0.0f;
    object().set_local_position(initialPosition);
    set_enabled(false);
  }
}

void ShakingCamera::dump(nlohmann::json& entry) const {
  entry["ShakingCamera"] = {{"enabled", enabled()}, {"remainingTime", remainingTime}, {"amplitude", amplitude}};
}

}  // namespace ks
