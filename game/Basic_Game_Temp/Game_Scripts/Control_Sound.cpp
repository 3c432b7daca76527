#include "game/Basic_Game_Temp/Game_Scripts/Control_Sound.h"

#include <nlohmann/json.hpp>

#include "engine/audio_source.h"
#include "engine/engine.h"
#include "engine/prefs_store.h"

namespace ks {

Control_Sound::Control_Sound() {
  register_op("Continue_Sound", [this] { Continue_Sound(); });
}

void Control_Sound::Continue_Sound() {
  PrefsStore& p = engine().prefs();
  Background_float = p.get_float(BackgroundPref);
  Sound_Effect_float = p.get_float(SoundEffectsPref);
  for (const Ref<AudioSource>& r : BAckground_Audio)
    if (AudioSource* a = r.get()) a->volume = Background_float;
  for (const Ref<AudioSource>& r : Sound_Effect_Audio)
    if (AudioSource* a = r.get()) a->volume = Sound_Effect_float;
}

void Control_Sound::dump(nlohmann::json& entry) const {
  entry["Background_float"] = Background_float;
  entry["Sound_Effect_float"] = Sound_Effect_float;
}

}  // namespace ks
