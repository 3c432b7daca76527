#pragma once
// The controller of the second generation's gameplay scenes: the driving course (mode 0, build
// index 2) and the parking course (mode 1, build index 3), one class branching on the saved mode.
//
// At creation it reads mode, level and vehicle from the saved state, shows the level and the
// driven car (always `Vehicles` at "SelectedVehicle") and starts a countdown chain; every later
// `gamestart` starts one more chain, all sharing `time`, so two chains count down twice as fast.
// Pausing leaves the time scale at 1: the countdown and the lights go on behind the pause panel.
// Completing the highest unlocked level of a mode raises "Total_level_Unlock" + mode and pays
// 1000 x the level's index; replaying a lower level pays nothing. Next level and restart reload the
// scene; the last level of a mode goes back to the menu (build index 1).
//
// The fail latch "Fail" of the course judge is cleared here at creation, so that each level can be
// lost for lack of lives again.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/cutscene_player.h"
#include "engine/sequence.h"
#include "engine/ui.h"
#include "game/GameAssets/Scripts/Picture.h"
#include "game/scene_ref.h"

namespace ks {

class Rigidbody;

class GamePlay : public Component {
 public:
  GamePlay();
  ~GamePlay() override;
  std::string_view type_name() const override { return "GamePlay"; }

  std::vector<ObjRef> Vehicles;
  std::vector<ObjRef> levelsmode0;
  std::vector<ObjRef> levelmode1;
  std::vector<ObjRef> vehicleposition;
  std::vector<ObjRef> cutscene;
  ObjRef enviroment;
  ObjRef rcccamera;
  ObjRef rcccanvas;
  ObjRef pause_panel, setting, complete_panel, fail_panel, loading_panel;
  /// The rule banner: child 0 the violation mark, child 1 the pass mark.
  ObjRef violationchallan;
  ObjRef errorhot, errorgreen;
  ObjRef observereward;
  /// The on-screen brake pedal (a PedalButton).
  ObjRef brakebuton;
  ObjRef skipButton;
  ObjRef instructionpanel;
  ObjRef letsbegintherace;
  ObjRef adspanel;
  bool pause = false, restart = false, home = false, next = false, resume = false, complete = false, fail = false;
  std::vector<ObjRef> prefabsToInstantiateatchecpoints;
  /// Marker templates copied over the car when it hits a parking prop.
  std::vector<ObjRef> prefabsToInstantiateatwrongway;
  Ref<Text> loading_Text;
  Ref<Image> LoadingBar;
  int scene_index = 0;
  static inline GamePlay* GP = nullptr;
  int currentlevelmode0 = 0;
  Ref<Text> currentspeed;
  Ref<Text> levelindex;
  Ref<Text> timevalue;
  std::vector<ObjRef> life;
  std::vector<ObjRef> sign;
  int currentlife = 4;
  std::vector<Picture> unfolowimages;
  int time = 300;
  std::vector<Ref<CutscenePlayer>> ALLCUTSCNESNEW;
  Ref<CutscenePlayer> CURRENTCUTSCNE_PLAYING;
  std::vector<ObjRef> CHECKPOINTSALL;

  // ---- operations (registered under these names) ----
  void gamestart();
  void SKIP_CUTSCNE(GameObject* stopped_player);
  void letsgo();
  void letsletsgo();
  void lets();
  void GamePause();
  void GameResume();
  void GameSetting();
  void Gamesettingoff();
  void GameRestart();
  void GameComplete();
  void GameFail();
  void GameNext();
  void BackToHome();
  void Load_Scene();
  void loadi();
  void downleft();
  void upleft();
  void downright();
  void upright();

  /// The saved mode ("SelectedMode"): 0 driving course, 1 parking course.
  static int mode();
  /// The driven car: `Vehicles` at "SelectedVehicle", or null.
  GameObject* driven_car() const;
  /// Hides the life icon at `index` when there is one (a penalty after the last life has none).
  void hide_life(int index);

  void dump(nlohmann::json& entry) const override;

 protected:
  void on_created() override;
  void on_start() override;
  void on_destroyed() override;

 private:
  Sequence timer();
  Sequence LoadScene();
  void freeze_car(bool frozen);
  void pause_like(const ObjRef& panel);
  void resume_like(const ObjRef& panel);
};

/// The saved coin balance "User_Coin" changed by `delta` (it may go below zero); it stops at the ends
/// of its 32-bit counter rather than wrapping.
void add_user_coins(int64_t delta);

}  // namespace ks
