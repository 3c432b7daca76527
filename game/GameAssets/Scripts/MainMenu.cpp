#include "game/GameAssets/Scripts/MainMenu.h"

#include <nlohmann/json.hpp>

#include "engine/device.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/prefs_store.h"
#include "game/NewGameAsset/Script/CameraRoation.h"
#include "game/saved_state/saved_keys.h"

namespace ks {

using saved_keys::save_int;
using saved_keys::saved_int;

MainMenu::MainMenu() {
  register_op("updateCoins", [this] { updateCoins(); });
  register_op_int("Activate_Panel", [this](int i) { Activate_Panel(i); });
  register_op("Deactivate_All_Panel", [this] { Deactivate_All_Panel(); });
  register_op_text("Open_External_Url", [this](const std::string& u) { Open_External_Url(u); });
  register_op("Quit", [this] { Quit(); });
  register_op_int("Select_Mode", [this](int m) { Select_Mode(m); });
  register_op("Check_Unlock_or_NotUnlock_level", [this] { Check_Unlock_or_NotUnlock_level(); });
  register_op_int("Select_Level", [this](int l) { Select_Level(l); });
  register_op("Select_Vehicle", [this] { Select_Vehicle(); });
  register_op("Left_Vehicle", [this] { Left_Vehicle(); });
  register_op("Right_Vehicle", [this] { Right_Vehicle(); });
  register_op("Check_Buy_or_NotBuy_Vehicle", [this] { Check_Buy_or_NotBuy_Vehicle(); });
  register_op("lightoff", [this] { lightoff(); });
  register_op("Buy_Vehicle", [this] { Buy_Vehicle(); });
  register_op("end_not_enough", [this] { end_not_enough(); });
  register_op("activefirstvehicle", [this] { activefirstvehicle(); });
  register_op("Load_Main_To_Gameplay", [this] { Load_Main_To_Gameplay(); });
  register_op("load", [this] { load(); });
  register_op("loadpark", [this] { loadpark(); });
  register_op("ParkingJamMode", [this] { ParkingJamMode(); });
  register_op("rectangleappear", [] {});
  register_op("rectangledisappear", [] {});
}

MainMenu::~MainMenu() {
  if (mm == this) mm = nullptr;
}

void MainMenu::on_start() {
  engine().set_time_scale(1.0f);
  mm = this;
  show(mainenv);
  currentvehicle = saved_int(saved_keys::SelectedVehicle);
  save_int(saved_keys::buyed_vehicle_key(0), 1);
  if (const ObjRef* v = entry_or_log(vehicles, currentvehicle, "MainMenu", "vehicles")) show(*v);
  updateCoins();
  Activate_Panel(0);
}

void MainMenu::updateCoins() {
  const int coins = saved_int(saved_keys::User_Coin);
  for (const Ref<Text>& t : UserCoins)
    if (Text* text = t.get()) text->text = std::to_string(coins);
  Total_Coins = coins;
}

void MainMenu::Activate_Panel(int Panel_No) {
  Deactivate_All_Panel();
  if (const ObjRef* p = entry_or_log(panels, Panel_No, "MainMenu", "panels")) show(*p);
}

void MainMenu::Deactivate_All_Panel() {
  for (const ObjRef& p : panels) hide(p);
}

void MainMenu::Open_External_Url(const std::string& url) { device::open_url(url); }

void MainMenu::Quit() { device::quit(); }

void MainMenu::Select_Mode(int Mode_Index) {
  save_int(saved_keys::SelectedMode, Mode_Index);
  totalunlocklevel = saved_int(saved_keys::total_level_unlock_key(Mode_Index));
  Check_Unlock_or_NotUnlock_level();
  log_info("{}", totalunlocklevel);
}

void MainMenu::Check_Unlock_or_NotUnlock_level() {
  const int m = saved_int(saved_keys::SelectedMode);
  if (m != 0 && m != 1) return;
  const std::vector<ObjRef>& buttons = m == 0 ? Levels : LevelsParking;
  const int T = totalunlocklevel;
  for (size_t i = 0; i < buttons.size(); ++i) {
    GameObject* b = buttons[i].get();
    if (b) {
      const int idx = int(i);
      if (Button* btn = b->get_component<Button>()) btn->interactable = idx <= T;
      if (GameObject* c = b->child(0)) c->set_active(idx < T);
      if (GameObject* c = b->child(1)) c->set_active(idx > T);
      if (GameObject* c = b->child(2)) c->set_active(idx == T);
    }
    log_info("i = {}", i);
  }
}

void MainMenu::Select_Level(int Level_Index) {
  save_int(saved_keys::selected_level_key(saved_int(saved_keys::SelectedMode)), Level_Index);
}

void MainMenu::Select_Vehicle() { save_int(saved_keys::SelectedVehicle, currentvehicle); }

void MainMenu::Left_Vehicle() {
  if (vehicles.empty()) return;
  currentvehicle = currentvehicle + 1 >= int(vehicles.size()) ? 0 : currentvehicle + 1;
  show_vehicle();
}

void MainMenu::Right_Vehicle() {
  if (vehicles.empty()) return;
  currentvehicle = currentvehicle - 1 < 0 ? int(vehicles.size()) - 1 : currentvehicle - 1;
  show_vehicle();
}

void MainMenu::show_vehicle() {
  for (const ObjRef& v : vehicles) hide(v);
  if (CameraRoation* cam = CameraRoation::camrot) cam->Setpositionwithoutfalse();
  if (const ObjRef* v = entry_or_log(vehicles, currentvehicle, "MainMenu", "vehicles")) {
    show(*v);
    if (GameObject* lights = (*v) ? (*v)->child(1) : nullptr) lights->set_active(true);
  }
  if (const int* price = entry_or_log(vehicle_price, currentvehicle, "MainMenu", "vehicle_price"))
    if (Text* t = vehiclepricetext.get()) t->text = std::to_string(*price);
  if (const Vec4* c = entry_or_log(COLORLIGHT, currentvehicle, "MainMenu", "COLORLIGHT"); c && LIGHTMATERIAL) {
    LIGHTMATERIAL->color = *c;
    LIGHTMATERIAL->enable_keyword("_EMISSION");
    LIGHTMATERIAL->set_color("_EmissionColor", *c);
  }
  Check_Buy_or_NotBuy_Vehicle();
}

void MainMenu::Check_Buy_or_NotBuy_Vehicle() {
  const bool owned = saved_int(saved_keys::buyed_vehicle_key(currentvehicle)) == 1;
  set_shown(select_vehicle_button, owned);
  set_shown(buy_vehicle_button, !owned);
  log_info(owned ? "buy" : "not buy");
}

void MainMenu::lightoff() {
  if (const ObjRef* v = entry_or_log(vehicles, currentvehicle, "MainMenu", "vehicles"))
    if (GameObject* lights = (*v) ? (*v)->child(1) : nullptr) lights->set_active(false);
}

void MainMenu::Buy_Vehicle() {
  const int* price = entry_or_log(vehicle_price, currentvehicle, "MainMenu", "vehicle_price");
  if (!price) return;
  if (*price < Total_Coins) {
    save_int(saved_keys::User_Coin, Total_Coins - *price);
    save_int(saved_keys::buyed_vehicle_key(currentvehicle), 1);
    Check_Buy_or_NotBuy_Vehicle();
    updateCoins();
  } else {
    show(not_enough_coin_panel);
    invoke("end_not_enough", 2.0f);
  }
}

void MainMenu::end_not_enough() { hide(not_enough_coin_panel); }

void MainMenu::activefirstvehicle() {
  for (const ObjRef& v : vehicles) hide(v);
  if (!vehicles.empty()) show(vehicles[0]);
  currentvehicle = 0;
  Check_Buy_or_NotBuy_Vehicle();
}

void MainMenu::Load_Main_To_Gameplay() {
  show(loading_panel);
  const int m = saved_int(saved_keys::SelectedMode);
  if (m == 0)
    invoke("load", 2.0f);
  else if (m == 1)
    invoke("loadpark", 2.0f);
}

void MainMenu::load() {
  show(adspanel);
  start_sequence(drive_load());
}

void MainMenu::loadpark() {
  show(adspanel);
  start_sequence(park_load());
}

void MainMenu::ParkingJamMode() {
  show(loading_panel);
  start_sequence(jam_load());
}

Sequence MainMenu::drive_load() {
  co_await wait(1.0f);
  co_await wait(1.0f);
  co_await wait_for(engine().load_scene_async(2));
}

Sequence MainMenu::park_load() {
  co_await wait(1.0f);
  co_await wait_for(engine().load_scene_async(3));
}

Sequence MainMenu::jam_load() {
  co_await wait(1.0f);
  co_await wait(2.0f);
  if (engine().scene_index("ParkingJam") < 0) {
    log_error("MainMenu: this build has no scene \"ParkingJam\"");
    co_return;
  }
  engine().load_scene("ParkingJam");
}

void MainMenu::dump(nlohmann::json& entry) const {
  entry["MainMenu"] = {{"Total_Coins", Total_Coins},
                       {"currentvehicle", currentvehicle},
                       {"totalunlocklevel", totalunlocklevel},
                       {"a", a}};
}

}  // namespace ks
