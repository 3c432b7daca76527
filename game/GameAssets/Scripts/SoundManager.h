#pragma once
// The second generation's audio service: music, effects and result jingles on three sources of one
// object that lives from its first creation to the end of the run. A later scene's copy destroys
// itself. Every play replaces its source's clip and starts it from the beginning.
#include "engine/audio_clip.h"
#include "engine/audio_listener.h"
#include "engine/audio_source.h"
#include "engine/component.h"
#include "game/scene_ref.h"

namespace ks {

class SoundManager : public Component {
 public:
  SoundManager();
  ~SoundManager() override;
  std::string_view type_name() const override { return "SoundManager"; }

  const AudioClip* mainMenuSound = nullptr;
  const AudioClip* gamePlaySound = nullptr;
  const AudioClip* buttonClick = nullptr;
  const AudioClip* ENGINESOUND = nullptr;
  const AudioClip* buttonhorn = nullptr;
  const AudioClip* CHECKPOINTClick = nullptr;
  const AudioClip* buttoncoin = nullptr;
  const AudioClip* levelFailed = nullptr;
  const AudioClip* levelComplete = nullptr;
  Ref<AudioSource> musicSource;
  Ref<AudioSource> sfxSource;
  Ref<AudioSource> levelFail_CompleteSource;
  Ref<AudioListener> CurrentAudioListener;
  static inline SoundManager* _SoundManager = nullptr;

  void verifyAudioSources();
  void sfxVolume();
  void changeVolume();
  void playMainMenuSounds();
  void playMainMenuSounds(float temp);
  void playGameplaySounds();
  void playGameplaySounds(float temp);
  void playButtonClickSound();
  void playENGINESTARTSound();
  void playcHECKPOINTClickSound();
  void playButtonHornSound();
  void playButtonCoinSound();
  void playLevelFailedSound();
  void playLevelCompleteSound();

  void dump(nlohmann::json& entry) const override;

 protected:
  void on_created() override;
  void on_start() override;
  void on_destroyed() override;
};

}  // namespace ks
