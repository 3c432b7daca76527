#pragma once
// Applies the persisted volume panel's stored values to its scene's sound sources when created. A
// scene started before any volume panel has run reads 0.0 for both and silences its listed sources.
#include <vector>

#include "engine/component.h"
#include "game/scene_ref.h"

namespace ks {

class AudioSource;

class Control_Sound : public Component {
 public:
  Control_Sound();
  std::string_view type_name() const override { return "Control_Sound"; }

  static constexpr std::string_view BackgroundPref = "Background_Pref";
  static constexpr std::string_view SoundEffectsPref = "Sound_Effect_Pref";

  float Background_float = 0.0f;
  float Sound_Effect_float = 0.0f;
  std::vector<Ref<AudioSource>> BAckground_Audio;
  std::vector<Ref<AudioSource>> Sound_Effect_Audio;

  void Continue_Sound();

  void dump(nlohmann::json& entry) const override;

 protected:
  void on_created() override { Continue_Sound(); }
};

}  // namespace ks
