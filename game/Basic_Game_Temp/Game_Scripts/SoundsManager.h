#pragma once
// The classic audio service: three sound channels and a fixed set of clips behind one named operation
// per sound. Callers test `instance` first and stay silent without it; an operation whose channel is
// not set does nothing, and a random pick from an empty list plays nothing.
#include <vector>

#include "engine/audio_clip.h"
#include "engine/audio_source.h"
#include "engine/component.h"
#include "game/scene_ref.h"

namespace ks {

class SoundsManager : public Component {
 public:
  SoundsManager();
  ~SoundsManager() override;
  std::string_view type_name() const override { return "SoundsManager"; }

  /// The service created last, or nullptr.
  static inline SoundsManager* instance = nullptr;

  /// Effects channel: button click, crash.
  Ref<AudioSource> Other_Musics;
  /// Music channel; whether it loops is the channel's own setting.
  Ref<AudioSource> BG_Musics;
  /// Impact channel: hits, coin, people, horn, car alarm.
  Ref<AudioSource> Hit_Sounds;
  const AudioClip* GP_Music = nullptr;
  const AudioClip* Btn_Click = nullptr;
  const AudioClip* Main_Menu_Music = nullptr;
  const AudioClip* Crash_Clip = nullptr;
  const AudioClip* CoinClip = nullptr;
  const AudioClip* Car_Hornclip = nullptr;
  const AudioClip* Car_Alarmclip = nullptr;
  /// One picked at random per hit.
  std::vector<const AudioClip*> Hit_SoundsAll;
  /// One picked at random per person hit.
  std::vector<const AudioClip*> Hit_Sounds_People;

  /// Makes the menu music the music channel's clip and plays it from its start.
  void PlayMM_Music();
  /// One-shot button click on the effects channel.
  void playClick();
  /// Makes the gameplay music the music channel's clip and plays it from its start.
  void PlayGPMusic();
  /// One-shot crash on the effects channel.
  void Crash_Hit_Sound();
  /// One-shot of a random hit sound on the impact channel.
  void Play_Hit_Sound();
  /// One-shot coin sound on the impact channel.
  void Play_CoinHit_Sound();
  /// One-shot of a random people-hit sound on the impact channel.
  void Play_people_Hit_Sound();
  /// One-shot horn on the impact channel.
  void PlayHorn();
  /// One-shot car alarm on the impact channel.
  void caralramplay();

 protected:
  void on_created() override;
  void on_start() override;

 public:
  void dump(nlohmann::json& entry) const override;

 private:
  static void one_shot(const Ref<AudioSource>& channel, const AudioClip* clip);
  static const AudioClip* pick(const std::vector<const AudioClip*>& clips);
};

}  // namespace ks
