#include "game/Basic_Game_Temp/Game_Scripts/SoundsManager.h"

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/random.h"

namespace ks {

SoundsManager::SoundsManager() {
  register_op("PlayMM_Music", [this] { PlayMM_Music(); });
  register_op("playClick", [this] { playClick(); });
  register_op("PlayGPMusic", [this] { PlayGPMusic(); });
  register_op("Crash_Hit_Sound", [this] { Crash_Hit_Sound(); });
  register_op("Play_Hit_Sound", [this] { Play_Hit_Sound(); });
  register_op("Play_CoinHit_Sound", [this] { Play_CoinHit_Sound(); });
  register_op("Play_people_Hit_Sound", [this] { Play_people_Hit_Sound(); });
  register_op("PlayHorn", [this] { PlayHorn(); });
  register_op("caralramplay", [this] { caralramplay(); });
}

SoundsManager::~SoundsManager() {
  // An older copy destroyed after a newer one took over must not clear the newer one's pointer.
  if (instance == this) instance = nullptr;
}

// A later copy replaces the published service even while an earlier one survives scene changes.
void SoundsManager::on_created() { instance = this; }

void SoundsManager::on_start() {
  GameObject& o = object();
  if (o.parent() == nullptr) {
    engine().keep_across_scenes(o);
  } else {
    log_warning("SoundsManager on '{}' is not a root object: it cannot survive scene changes", o.path());
  }
}

void SoundsManager::one_shot(const Ref<AudioSource>& channel, const AudioClip* clip) {
  AudioSource* src = channel.get();
  if (src && clip) src->play_one_shot(clip);
}

const AudioClip* SoundsManager::pick(const std::vector<const AudioClip*>& clips) {
  // An empty list yields null, which one_shot ignores, so the index below is drawn only when there
  // is at least one clip.
  if (clips.empty()) return nullptr;
  return clips[size_t(rng().range(0, int(clips.size())))];
}

void SoundsManager::PlayGPMusic() {
  AudioSource* src = BG_Musics.get();
  if (!src) return;
  src->clip = GP_Music;
  src->play();
}

void SoundsManager::PlayMM_Music() {
  AudioSource* src = BG_Musics.get();
  if (!src) return;
  src->clip = Main_Menu_Music;
  src->play();
}

void SoundsManager::playClick() { one_shot(Other_Musics, Btn_Click); }

void SoundsManager::Crash_Hit_Sound() { one_shot(Other_Musics, Crash_Clip); }
void SoundsManager::Play_Hit_Sound() { one_shot(Hit_Sounds, pick(Hit_SoundsAll)); }
void SoundsManager::Play_CoinHit_Sound() { one_shot(Hit_Sounds, CoinClip); }
void SoundsManager::Play_people_Hit_Sound() { one_shot(Hit_Sounds, pick(Hit_Sounds_People)); }
void SoundsManager::PlayHorn() { one_shot(Hit_Sounds, Car_Hornclip); }
void SoundsManager::caralramplay() { one_shot(Hit_Sounds, Car_Alarmclip); }

void SoundsManager::dump(nlohmann::json& entry) const {
  auto channel = [](const Ref<AudioSource>& r) {
    nlohmann::json c;
    if (AudioSource* s = r.get()) {
      c["volume"] = float(s->volume);
      c["clip"] = s->clip ? s->clip->name : std::string();
    }
    return c;
  };
  entry["Other_Musics"] = channel(Other_Musics);
  entry["BG_Musics"] = channel(BG_Musics);
  entry["Hit_Sounds"] = channel(Hit_Sounds);
}

}  // namespace ks
