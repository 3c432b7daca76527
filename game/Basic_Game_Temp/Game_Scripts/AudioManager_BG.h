#pragma once
// The persisted volume panel: a music slider and an effects slider whose values are stored, and the
// sound sources of its scene that follow them. The first start stores 1 and 1 and marks "FirstPlay"
// -1; later starts put the sliders back from the store. Writes rely on the store's save at exit.
#include <vector>

#include "engine/component.h"
#include "game/scene_ref.h"

namespace ks {

class AudioSource;
class Slider;

class AudioManager_BG : public Component {
 public:
  AudioManager_BG();
  std::string_view type_name() const override { return "AudioManager_BG"; }

  static constexpr std::string_view FirstPlay = "FirstPlay";
  static constexpr std::string_view BackgroundPref = "Background_Pref";
  static constexpr std::string_view SoundEffectsPref = "Sound_Effect_Pref";

  int32_t FirstPlayInt = 0;
  Ref<Slider> Bg_Slider;
  Ref<Slider> Sound_Effect_Slider;
  float Background_float = 0.0f;
  float Sound_Effect_float = 0.0f;
  std::vector<Ref<AudioSource>> BAckground_Audio;
  std::vector<Ref<AudioSource>> Sound_Effect_Audio;

  void SaveSoundSetting();
  /// Stores the sliders, then sets every listed source to its slider.
  void Update_Sound();

  void dump(nlohmann::json& entry) const override;

 protected:
  void on_start() override;
};

}  // namespace ks
