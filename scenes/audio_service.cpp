/*
 * Builds one object that carries three audio sources and a SoundsManager, then hands the manager
 * its channels and the clips it looks up by name.
 */
#include "scenes/audio_service.h"

#include "engine/audio_clip.h"
#include "engine/audio_source.h"
#include "engine/scene.h"
#include "game/Basic_Game_Temp/Game_Scripts/SoundsManager.h"

namespace ks {

SoundsManager& create_audio_service(Scene& s) {
  GameObject& o = s.create("SoundsManager");
  // Three channels on one object, in the order the service names them.
  auto& effects = o.add_component<AudioSource>();
  auto& music = o.add_component<AudioSource>();
  music.loop = true;
  auto& impacts = o.add_component<AudioSource>();

  auto& sm = o.add_component<SoundsManager>();
  // The three sources share one type, so only these assignments tell them apart; swapping the
  // first two would make the effects channel the looping one.
  sm.Other_Musics = effects;
  sm.BG_Musics = music;
  sm.Hit_Sounds = impacts;
  ClipLibrary& lib = clips();
  sm.GP_Music = lib.get("music_gameplay");
  sm.Btn_Click = lib.get("click");
  sm.Main_Menu_Music = lib.get("music_menu");
  sm.Crash_Clip = lib.get("crash");
  sm.CoinClip = lib.get("coin");
  sm.Car_Hornclip = lib.get("horn");
  sm.Car_Alarmclip = lib.get("alarm");
  sm.Hit_SoundsAll = {lib.get("hit"), lib.get("hit2")};
  sm.Hit_Sounds_People = {lib.get("people_hit"), lib.get("people_hit2")};
  return sm;
}

}  // namespace ks
