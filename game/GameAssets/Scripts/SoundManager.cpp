#include "game/GameAssets/Scripts/SoundManager.h"

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/prefs_store.h"
#include "game/saved_state/saved_keys.h"

namespace ks {

namespace {
void play(const Ref<AudioSource>& src, const AudioClip* clip) {
  if (AudioSource* s = src.get()) {
    s->clip = clip;
    s->play();
  }
}
float saved_volume(std::string_view key) {
  const PrefsStore* p = saved_keys::running_store();
  return p ? p->get_float(key, saved_keys::kAbsentVolume) : saved_keys::kAbsentVolume;
}
}  // namespace

SoundManager::SoundManager() {
  register_op("verifyAudioSources", [this] { verifyAudioSources(); });
  register_op("sfxVolume", [this] { sfxVolume(); });
  register_op("changeVolume", [this] { changeVolume(); });
  register_op("playMainMenuSounds", [this] { playMainMenuSounds(); });
  register_op("playGameplaySounds", [this] { playGameplaySounds(); });
  register_op("playButtonClickSound", [this] { playButtonClickSound(); });
  register_op("playENGINESTARTSound", [this] { playENGINESTARTSound(); });
  register_op("playcHECKPOINTClickSound", [this] { playcHECKPOINTClickSound(); });
  register_op("playButtonHornSound", [this] { playButtonHornSound(); });
  register_op("playButtonCoinSound", [this] { playButtonCoinSound(); });
  register_op("playLevelFailedSound", [this] { playLevelFailedSound(); });
  register_op("playLevelCompleteSound", [this] { playLevelCompleteSound(); });
}

SoundManager::~SoundManager() {
  if (_SoundManager == this) _SoundManager = nullptr;
}

void SoundManager::on_destroyed() {
  if (_SoundManager == this) _SoundManager = nullptr;
}

void SoundManager::on_created() {
  if (!_SoundManager)
    _SoundManager = this;
  else if (_SoundManager != this)
    engine().destroy(object());
  verifyAudioSources();
}

// Moved to the surviving objects at its start, not at creation: creation runs while the scene is
// still being activated, and taking a root out of it then would leave the roots after it unvisited.
void SoundManager::on_start() {
  if (_SoundManager != this || object().scene() == &engine().persistent_scene()) return;
  if (object().parent() == nullptr)
    engine().keep_across_scenes(object());
  else
    log_warning("SoundManager on '{}' is not a root object: it cannot survive scene changes", object().path());
}

void SoundManager::verifyAudioSources() {
  if (AudioSource* m = musicSource.get()) {
    m->play_on_awake = false;
    m->loop = true;
  }
  for (const Ref<AudioSource>* r : {&sfxSource, &levelFail_CompleteSource})
    if (AudioSource* s = r->get()) {
      s->play_on_awake = false;
      s->loop = false;
    }
}

void SoundManager::sfxVolume() {
  if (AudioSource* s = sfxSource.get()) s->volume = saved_volume(saved_keys::SFXVol);
}

void SoundManager::changeVolume() { AudioListener::set_volume(saved_volume(saved_keys::Vol)); }

void SoundManager::playMainMenuSounds() { play(musicSource, mainMenuSound); }
void SoundManager::playMainMenuSounds(float temp) {
  playMainMenuSounds();
  if (AudioSource* m = musicSource.get()) m->volume = temp;
}
void SoundManager::playGameplaySounds() { play(musicSource, gamePlaySound); }
void SoundManager::playGameplaySounds(float temp) {
  playGameplaySounds();
  if (AudioSource* m = musicSource.get()) m->volume = temp;
}
void SoundManager::playButtonClickSound() { play(sfxSource, buttonClick); }
void SoundManager::playENGINESTARTSound() { play(sfxSource, ENGINESOUND); }
void SoundManager::playcHECKPOINTClickSound() { play(sfxSource, CHECKPOINTClick); }
void SoundManager::playButtonHornSound() { play(sfxSource, buttonhorn); }
void SoundManager::playButtonCoinSound() { play(sfxSource, buttoncoin); }
void SoundManager::playLevelFailedSound() { play(levelFail_CompleteSource, levelFailed); }
void SoundManager::playLevelCompleteSound() { play(levelFail_CompleteSource, levelComplete); }

void SoundManager::dump(nlohmann::json& entry) const {
  auto clip_of = [](const Ref<AudioSource>& r) {
    const AudioSource* s = r.get();
    return s && s->clip ? s->clip->name : std::string();
  };
  entry["SoundManager"] = {{"instance", _SoundManager == this},
                           {"music", clip_of(musicSource)},
                           {"sfx", clip_of(sfxSource)},
                           {"result", clip_of(levelFail_CompleteSource)}};
}

}  // namespace ks
