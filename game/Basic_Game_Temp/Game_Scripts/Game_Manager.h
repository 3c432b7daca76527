#pragma once
// The controller of one classic level. It lives in the base gameplay scene and owns everything the
// level shows: set-up from the menu's choice, the opening cutscene, the walking phase and the
// enter/exit buttons, the seat belt, the headlights, the rule banner the stations light up, the
// health counter of parking levels, the pause, completed and failed panels, the points and the
// unlock of the next level, and the advert hooks of the gameplay screen.
//
// Sections of the .cpp: set-up and start · end of the opening sequence · walking phase · car aids ·
// rule banner and warnings · health · completion · failure · pause and panel buttons · adverts ·
// rewarded actions.
//
// Everything is reached by the exact operation names (buttons, cutscene signals, scenario scripts)
// and, from the car's trigger handler, the stations and the countdown, through `_Instance`.
// Every collaborator may be missing: the audio service, the advert switches and the advert gateway
// are tested before use, and a level number past the end of a per-level array skips that step with
// a log line.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/component.h"
#include "engine/cutscene_player.h"
#include "engine/render_components.h"
#include "engine/sequence.h"
#include "engine/ui.h"
#include "game/scene_ref.h"
#include "vehicle/control_settings.h"

namespace ks {

class FollowCamera;
class VehicleController;
class Vehicle_collision;
class adscalling;

class Game_Manager : public Component {
 public:
  Game_Manager();
  ~Game_Manager() override;
  std::string_view type_name() const override { return "Game_Manager"; }

  // ---- the level's data, set per scene (declaration order is the game's) ----
  /// Set at creation when level and vehicle came from the classic menu.
  bool UseMainMEnulvls = false;
  bool IsParkingMode = false;
  /// The controller created last, or nullptr.
  static inline Game_Manager* _Instance = nullptr;
  /// The car of this level (chosen at set-up; re-pointed by the walking character's trigger).
  ObjRef Vehicle_Selected;
  /// The chase camera: carries the FollowCamera and the orbit camera of the failed view.
  ObjRef Rcc_camera;
  /// The on-screen driving controls (a CanvasGroup on it is their touch-blocking switch).
  ObjRef Rcc_convas;
  ObjRef Vehicle_Jeep_Lvl5;
  ObjRef Vehicle_Ambulance_Lvl9;
  ObjRef Nos_Button_AD;
  ObjRef Nos_Button_Use;
  ObjRef Ad_Not_available;
  /// Per level number: the set piece.
  std::vector<ObjRef> Levels;
  /// Per level number: what appears when the opening sequence is over.
  std::vector<ObjRef> LevelObAfterCutScne;
  /// The garage's vehicles, in the menu's order.
  std::vector<ObjRef> Vehicles_GP;
  /// Per level number: where the car is placed.
  std::vector<ObjRef> Starting_point;
  /// Per level number: where the walking character starts.
  std::vector<ObjRef> TPSStarting_point;
  int32_t Vehicle_Number = 0;
  int32_t Level_Number = 0;
  ObjRef Complete_Panel;
  ObjRef Failed_Panel;
  ObjRef Pause_Panel;
  ObjRef Complete_Other_Obj;
  /// Per level number: points for completing it.
  std::vector<int32_t> Total_Points;
  Ref<Text> points_text;
  Ref<Text> Total_Points_text;
  /// On-screen control style: 0 touch buttons, 1 steering wheel, 2 tilt.
  int32_t Controler_GP = 0;
  ControlSettings rcc_settingss;
  ObjRef FuelFillImgLvl1;
  ObjRef Policechkinglvl2;
  ObjRef Train_GatesLvl3;
  ObjRef TPS_PLAYER;
  /// The walking phase: character, its camera and its controls.
  ObjRef TPS_ALLOBJ;
  ObjRef FadeImg;
  ObjRef EnterVehicleBtn;
  ObjRef ExitVehicleBtn;
  /// The car's boarding volume last touched; its first child is where the character steps out.
  ObjRef TriggerVehicle;
  ObjRef ExitVehicleBtnFinish;
  ObjRef FireworksParticles;
  /// Per level number: the opening cutscene.
  std::vector<Ref<CutscenePlayer>> All_Level_Cutscenes;
  Ref<CutscenePlayer> Current_Cut_Scene;
  /// Template of a falling street light.
  ObjRef streetlightinst;
  /// The rule banners: the second child of each carries the Text of the message.
  ObjRef Rule_Followd_img;
  ObjRef Rule_Not_Followd_img;
  ObjRef RED_BGIMG;
  ObjRef GREEN_BGIMG;
  ObjRef Before_Finishtxt;
  ObjRef Before_Finish_Confiti;
  ObjRef SeatBltDone;
  ObjRef SeatBletNotDone;
  ObjRef Next_Button;
  ObjRef HeadLightOn;
  ObjRef HeadLightOff;
  Ref<ParticleSystem> coinparticles;
  std::vector<ObjRef> HeadLightsALL;
  /// Health counter of parking levels; its parent is the counter's panel.
  Ref<Text> HealthTxt;
  Ref<ParticleSystem> Rain_Particles;
  Ref<ParticleSystem> SnowPrticles;
  Ref<ParticleSystem> Fireflies;
  std::shared_ptr<Material> Fog_Skybox;
  std::shared_ptr<Material> Rain_Skybox;
  std::shared_ptr<Material> Night_Skybox;
  /// The driving controls' boost button (a Button: made non-interactive during station scenes).
  ObjRef RaceBtnRcc;
  ObjRef TrafficLightCamera;
  bool CutScneEnded = false;
  ObjRef Time_Image;
  bool Is_Cntrol = false;
  bool Is_Boast = false;
  /// Warnings left before a rule violation fails the level.
  int32_t WarningNum = 3;
  /// Set by the classic level scene's builder: the scene plays the menu's choice of level and vehicle
  /// even when no audio service says it came from the menu. The choice then reaches the controller one
  /// way only, read here at creation.
  bool plays_menu_choice = false;
  /// Per level number: the warnings that level allows, taken into WarningNum at creation (0 keeps it).
  std::vector<int32_t> level_warnings;

  // ---- end of the opening sequence ----
  /// The level has no cutscene: straight to the walking phase.
  void SkitpCut_SceneWithout();
  /// The cutscene stopped (its stopped event; `obj` is the cutscene's object).
  void SkitpCut_Scene2(GameObject* obj);
  /// The cutscene was skipped by a rewarded advert.
  void Skip();
  /// Skip-cutscene button: only the analytics event.
  void SkitpCut_Scene(GameObject* obj);
  /// Rewarded cutscene skip.
  void Reward1();

  // ---- walking phase ----
  void EnterVehicleFun();
  void ExitVehicleFun();
  /// Leaving the car at the finish line of a driving level: the celebration, then completion.
  void FinishExitVehicleFun();

  // ---- car aids ----
  /// Seat belt fastened: the car takes player control.
  void SeatBletMnage();
  void HeadLights_Mange_ON();
  void HeadLights_Mange_off();
  void Play_Car_Horngp();

  // ---- rule banner, warnings, health ----
  /// Starts RULEIMGS.
  void Rule_Imges_OFF();
  /// Hides both banners and both tints 4 s later; every call runs its own, none is cancelled.
  Sequence RULEIMGS();
  /// One warning used; the level fails when none are left.
  void WarningFunMange();
  /// Health of the selected car down by one; the level fails at exactly 0.
  void HealthShow();
  void Health_Add();

  // ---- completion ----
  void Complete_Fun();
  void Update_Game_Points();
  void Next_Level_Complete_Fun();
  /// Finish celebration of a driving level, then Complete_Fun.
  Sequence delay_completefriest();

  // ---- failure ----
  void Faild_Fun();
  /// The failed panel 6 s after a failure; time then runs at 0.01.
  Sequence delayfailed();

  // ---- pause and panel buttons ----
  void Paused_Fun();
  /// "Home", "Restart", "Resume" or "Next"; any other text does nothing.
  void GP_Buttons_Fun(const std::string& BTN);

  // ---- adverts ----
  void Win_Interstital();
  void Pause_Interstital();
  void Failed_Interstital();
  void Next_Interstital();
  /// 0.5 s later: the rectangle banner (when switched on) and time stopped.
  Sequence Ad_show();

  // ---- rewarded actions ----
  void ShowReward_Control();
  /// Next on-screen control style: touch buttons, steering wheel, tilt, and round again.
  void Control_Change_GP();
  void ShowRewdInter_Nos();
  void ShowRewdInter_Nos_Givn();
  void nosbool();
  void Ad_Fun();
  /// Shows Ad_Not_available for 2 s.
  Sequence Ad();

  // ---- for the car's trigger handler and the stations (not operations of their own) ----
  /// Shows one banner with its tint and hides the other pair; `followed` picks the green one.
  void show_rule_banner(bool followed);
  /// Writes the message into the Text on the second child of that banner.
  void set_rule_text(bool followed, std::string_view message);
  /// The Vehicle_collision of the selected car, or nullptr.
  Vehicle_collision* selected_collision() const;
  /// The VehicleController of the selected car, or nullptr.
  VehicleController* selected_controller() const;
  /// The FollowCamera on Rcc_camera, or nullptr.
  FollowCamera* chase_camera() const;
  /// Linear drag of the selected car's physics body.
  void set_car_drag(float drag);
  /// The environment scene added beside "Game_Play" by the saved weather flags: "Game_Play_DayE",
  /// "Game_Play_NightE", "Game_Play_Parking", or empty when none is set.
  static std::string_view environment_scene();

  void dump(nlohmann::json& entry) const override;

 protected:
  void on_created() override;
  void on_start() override;

 private:
  void end_of_opening();
  Sequence seat_belt_notice();
  void place_walker_at_exit();
  void interstitial_if(std::string adscalling::*sw);
  void rewarded(std::string adscalling::*sw, void (Game_Manager::*reward)());
  void show_health(int health);
  static int32_t saved_int(std::string_view key);
};

}  // namespace ks
