#pragma once
// The classic main menu: one component that owns every panel of the menu scene and walks the player
// along main panel -> garage -> mode -> weather (driving modes) -> level panel -> gameplay.
//
// Every move between panels plays "BACK" on the panel being left and swaps 2.1 s later behind the
// full-screen transition image (1.5 s wait, image for 0.6 s). Nothing cancels a swap: presses made
// while one is pending start their own, and each shows its own arriving panel and hides its own
// leaving one when its timer runs out.
//
// Dispatcher buttons play the click of the audio service and, where their advert switch reads
// "True", ask for an interstitial behind a loading overlay as their last step. Without the audio
// service or the advert gateway the same buttons act silently and without adverts.
//
// The statics carry the choice into the gameplay scene in memory; they outlive the menu scene and are
// never saved.
//
// Sections of the .cpp: start-up · dispatchers · panel swaps and notices · level buttons and loading
// · garage · settings · camera and links.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.h"
#include "game/scene_ref.h"

namespace ks {

class Button;
class Image;
class Slider;
class Text;
class ProfileSelctionScrpt;
class adscalling;

class Main_Menu : public Component {
 public:
  Main_Menu();
  ~Main_Menu() override;
  std::string_view type_name() const override { return "Main_Menu"; }

  // ---- fields, in the order the menu scene sets them ----
  /// True: level buttons follow the saved unlock counters; false: they stay as the scene laid them out.
  bool Is_Level_locked = true;
  /// True: a fresh garage owns only its first vehicle; false: every vehicle starts owned.
  bool Is_Vehilces_Locked = true;
  /// Garage vehicles; each object's name is the stem of its saved unlock key.
  std::vector<ObjRef> Vehicles;
  /// One specification panel per vehicle, same order.
  std::vector<ObjRef> VehiclesSpecs;
  /// Price of each vehicle in "Points", same order.
  std::vector<int32_t> Vehicle_Prices;
  /// Position p is the button of level number p; an empty entry is skipped.
  std::vector<Ref<Button>> LevelButtons;
  /// The level the menu last advanced to on its own; nothing reads it.
  int32_t Next_Level_Int = 0;
  /// Garage cursor: index into Vehicles.
  int32_t Selected_Car_No_Int = 0;
  ObjRef Mode_Selection_Panel;
  ObjRef Not_Enough_Cashh_Panel;
  ObjRef Loading_Panel;
  ObjRef Main_Menu_Panel;
  ObjRef Vehicle_Selection_Panel;
  ObjRef Levelselection_MD1;
  ObjRef Levelselection_Parking;
  ObjRef Levelselection_MD3;
  ObjRef Exit_Panel;
  ObjRef Levelselection_MD4;
  ObjRef Weather_Selection_Panel;
  /// Nothing reads it.
  ObjRef Loading_Adv;
  /// Child 0 is the locked look of the night button, child 1 the unlocked one.
  ObjRef Night_Mode_Btn;
  /// Coin purchase group of the garage: hidden every frame.
  ObjRef BuyButtonCoins;
  /// Shown for 2 s when no rewarded advert can be shown.
  ObjRef Ad_Not_available;
  ObjRef Cross_Promotion;
  Ref<Text> Total_Points_Text;
  Ref<Text> Cars_Points_Text;
  Ref<Text> OWNED_Text;
  Ref<Button> buy_btn;
  Ref<Button> select_btn;
  /// Fill image of the loading panel: its fill amount is the load's progress.
  Ref<Image> loadingLogo;
  /// Full-screen transition image with an animation state "BACK".
  ObjRef BG_Image;
  /// Menu camera with the states "default", "main_camera", "up", "down", "1".."4".
  ObjRef Main_MenuCamera;
  /// Nothing reads it.
  std::string Selected_REWARD_IMG;
  Ref<Slider> MusicSlider;
  Ref<Slider> VfxSlider;
  /// Nothing reads it.
  Ref<ProfileSelctionScrpt> PROFILEselctionScrpt;
  /// The cross-promotion app address, from remote configuration at start-up.
  std::string promoAppLink;
  /// Menu camera shot counter.
  int32_t cameranum = 0;

  // ---- shared statics ----
  /// The menu component that currently exists, or nullptr.
  static inline Main_Menu* _ins = nullptr;
  /// Level number chosen in the menu; read by the level controller when its scene is created.
  static inline int32_t levelNum = 0;
  /// Index into Vehicles of the chosen vehicle.
  static inline int32_t Vehicle_no = 0;
  /// The level was opened by a rewarded advert: completing it unlocks nothing. Reset by every menu start.
  static inline bool IsFrom_Rewarded = false;
  /// Set by the level's "Next" button: the next menu start opens the following level at once.
  static inline bool IsNextLevel = false;

  // ---- panel chain ----
  void Main_Menu_Buttons(const std::string& btn);
  void BackFun(const std::string& btn);
  /// Swap after 1.5 s + 0.6 s behind BG_Image; the BACK variant also plays "BACK" on BG_Image.
  void Delay_Panels(ObjRef Activate, ObjRef Deactivate);
  void Delay_PanelsBACK(ObjRef Activate, ObjRef Deactivate);
  void NextLvlFun();
  void Change_Cmera_Main_Menu();
  void Links(const std::string& link);
  void Application_Fun(const std::string& Link);
  void Ad_show();
  /// The 2 s "no advert" notice; also what runs when a rewarded advert cannot be shown.
  void Ad_Fun();

  // ---- levels ----
  void Levels_Lock();
  void LevelSelect(int32_t levlsint);
  void LoadMyScene(const std::string& sceneName);

  // ---- garage ----
  void Vehicle_Selection(int32_t value);
  void SelectFun();
  void BuyFun();
  void Reward_Show_Vehicle();
  void Reward_Show_VehicleGiven();
  void Reward_Show_Night_Mode();
  void Reward_Givn_Night();
  void UpdateTextCions();
  void Update_Buyed_Vehicle();

  // ---- settings ----
  /// Effects channel volume from VfxSlider.
  void ChangeSoundVlue();
  /// Music channel volume from MusicSlider.
  void ChangevfxVlue();
  void ControlChngeMainMenu(const std::string& btn);

  void on_update() override;
  void dump(nlohmann::json& entry) const override;

 protected:
  void on_start() override;

 private:
  Sequence delay_panels(ObjRef Activate, ObjRef Deactivate, bool back);
  Sequence notice();
  Sequence load_my_scene(std::string sceneName);
  void click_sound() const;
  void swap(const ObjRef& leaving, const ObjRef& arriving);
  void swap_back(const ObjRef& leaving, const ObjRef& arriving);
  static void interstitial_if(std::string adscalling::*sw);
  /// The saved unlock key of vehicle i; empty when i is not in Vehicles.
  const std::string& vehicle_key(int32_t i) const;

  // Unlock keys built once from the vehicles' names, so the per-frame refresh builds no strings.
  std::vector<std::string> m_vehicle_keys;
  int32_t m_shown_points = INT32_MIN;
  int32_t m_shown_price_cursor = INT32_MIN;
};

}  // namespace ks
