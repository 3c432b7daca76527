#pragma once
// The second generation's main menu (build index 1): coin texts, panels, the two modes and their
// level buttons, a showroom of vehicles to browse, buy and choose, and the loads of the driving
// course (build index 2), the parking course (3) and the parking-jam scene.
//
// Level buttons: below the mode's unlock counter T "done" (child 0), at T "current" (child 2),
// above it "locked" (child 1, not clickable). A purchase needs strictly more coins than the price
// and does not choose the vehicle; `Select_Vehicle` does. Vehicle 0 is owned at every menu start.
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/render_components.h"
#include "engine/sequence.h"
#include "engine/ui.h"
#include "game/scene_ref.h"

namespace ks {

class MainMenu : public Component {
 public:
  MainMenu();
  ~MainMenu() override;
  std::string_view type_name() const override { return "MainMenu"; }

  std::vector<ObjRef> panels;
  /// Showroom vehicles; child 1 of each is its lights.
  std::vector<ObjRef> vehicles;
  std::vector<ObjRef> Levels;
  std::vector<ObjRef> LevelsParking;
  std::vector<Vec4> COLORLIGHT;
  std::shared_ptr<Material> LIGHTMATERIAL;
  ObjRef mainenv;
  ObjRef not_enough_coin_panel;
  ObjRef loading_panel;
  ObjRef adspanel;
  std::vector<Ref<Text>> UserCoins;
  Ref<Text> loading_Text;
  Ref<Text> vehiclepricetext;
  Ref<Image> LoadingBar;
  std::vector<int> vehicle_price;
  ObjRef select_vehicle_button, buy_vehicle_button;
  int Total_Coins = 0;
  int currentvehicle = 0;
  int currentlevel = 0;
  int totalunlocklevel = 0;
  /// Showroom orbit enabled (the touch gate and the camera operations write it).
  bool a = false;
  ObjRef rotatingcamera;
  static inline MainMenu* mm = nullptr;

  void updateCoins();
  void Activate_Panel(int Panel_No);
  void Deactivate_All_Panel();
  void Open_External_Url(const std::string& url);
  void Quit();
  void Select_Mode(int Mode_Index);
  void Check_Unlock_or_NotUnlock_level();
  void Select_Level(int Level_Index);
  void Select_Vehicle();
  void Left_Vehicle();
  void Right_Vehicle();
  void Check_Buy_or_NotBuy_Vehicle();
  void lightoff();
  void Buy_Vehicle();
  void end_not_enough();
  void activefirstvehicle();
  void Load_Main_To_Gameplay();
  void load();
  void loadpark();
  void ParkingJamMode();

  void dump(nlohmann::json& entry) const override;

 protected:
  void on_start() override;

 private:
  void show_vehicle();
  Sequence drive_load();
  Sequence park_load();
  Sequence jam_load();
};

}  // namespace ks
