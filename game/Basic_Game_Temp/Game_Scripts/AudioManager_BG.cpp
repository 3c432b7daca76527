#include "game/Basic_Game_Temp/Game_Scripts/AudioManager_BG.h"

#include <nlohmann/json.hpp>

#include "engine/audio_source.h"
#include "engine/engine.h"
#include "engine/prefs_store.h"
#include "engine/ui.h"

namespace ks {

AudioManager_BG::AudioManager_BG() {
  register_op("SaveSoundSetting", [this] { SaveSoundSetting(); });
  register_op("Update_Sound", [this] { Update_Sound(); });
}

void AudioManager_BG::on_start() {
  PrefsStore& p = engine().prefs();
  FirstPlayInt = p.get_int(FirstPlay);
  if (FirstPlayInt == 0) {
    Background_float = 1.0f;
    Sound_Effect_float = 1.0f;
    if (Slider* s = Bg_Slider.get()) s->set_value(1.0f);
    if (Slider* s = Sound_Effect_Slider.get()) s->set_value(Sound_Effect_float);
    p.set_float(BackgroundPref, Background_float);
    p.set_float(SoundEffectsPref, Sound_Effect_float);
    p.set_int(FirstPlay, -1);
  } else {
    // Both values are read before either slider moves: a slider wired to Update_Sound stores both
    // sliders as it moves, and would write the effects slider's old position over the stored one.
    Background_float = p.get_float(BackgroundPref);
    Sound_Effect_float = p.get_float(SoundEffectsPref);
    if (Slider* s = Bg_Slider.get()) s->set_value(Background_float);
    if (Slider* s = Sound_Effect_Slider.get()) s->set_value(Sound_Effect_float);
  }
}

void AudioManager_BG::SaveSoundSetting() {
  PrefsStore& p = engine().prefs();
  if (Slider* s = Bg_Slider.get()) p.set_float(BackgroundPref, s->value());
  if (Slider* s = Sound_Effect_Slider.get()) p.set_float(SoundEffectsPref, s->value());
}

void AudioManager_BG::Update_Sound() {
  SaveSoundSetting();
  if (Slider* s = Bg_Slider.get())
    for (const Ref<AudioSource>& r : BAckground_Audio)
      if (AudioSource* a = r.get()) a->volume = s->value();
  if (Slider* s = Sound_Effect_Slider.get())
    for (const Ref<AudioSource>& r : Sound_Effect_Audio)
      if (AudioSource* a = r.get()) a->volume = s->value();
}

void AudioManager_BG::dump(nlohmann::json& entry) const {
  entry["FirstPlayInt"] = FirstPlayInt;
  entry["Background_float"] = Background_float;
  entry["Sound_Effect_float"] = Sound_Effect_float;
}

}  // namespace ks
