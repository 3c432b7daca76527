#include "game/Basic_Game_Temp/Game_Scripts/Main_Menu.h"

#include <nlohmann/json.hpp>

#include "engine/animation.h"
#include "engine/audio_listener.h"
#include "engine/audio_source.h"
#include "engine/device.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/prefs_store.h"
#include "engine/ui.h"
#include "game/Basic_Game_Temp/Game_Scripts/Game_Manager.h"
#include "game/Basic_Game_Temp/Game_Scripts/SoundsManager.h"
#include "game/saved_state/level_blocks.h"
#include "game/saved_state/saved_keys.h"
#include "game/services/Application_Fun.h"
#include "game/services/adscalling.h"
#include "platform/ad_gateway.h"
#include "platform/analytics_log.h"
#include "vehicle/control_settings.h"

namespace ks {
namespace k = saved_keys;

namespace {

PrefsStore& store() { return engine().prefs(); }

/// Plays an animation state of an object's Animator, when it has one with that state.
void play_state(const ObjRef& o, std::string_view state) {
  GameObject* g = o.get();
  if (!g) return;
  if (auto* a = g->get_component<Animator>(); a && a->has_state(state)) a->play(state);
}

void set_child_shown(const ObjRef& o, size_t child, bool on) {
  if (GameObject* g = o.get())
    if (GameObject* c = g->child(child)) c->set_active(on);
}

template <class T>
void set_component_shown(const Ref<T>& r, bool on) {
  if (T* c = r.get()) c->object().set_active(on);
}

}  // namespace

Main_Menu::Main_Menu() {
  register_op_text("Main_Menu_Buttons", [this](const std::string& b) { Main_Menu_Buttons(b); });
  register_op_text("BackFun", [this](const std::string& b) { BackFun(b); });
  register_op("NextLvlFun", [this] { NextLvlFun(); });
  register_op("Change_Cmera_Main_Menu", [this] { Change_Cmera_Main_Menu(); });
  register_op_text("Links", [this](const std::string& l) { Links(l); });
  register_op_text("Application_Fun", [this](const std::string& l) { Application_Fun(l); });
  register_op("Ad_show", [this] { Ad_show(); });
  register_op("Ad_Fun", [this] { Ad_Fun(); });
  register_op("Levels_Lock", [this] { Levels_Lock(); });
  register_op_int("LevelSelect", [this](int l) { LevelSelect(l); });
  register_op_text("LoadMyScene", [this](const std::string& s) { LoadMyScene(s); });
  register_op_int("Vehicle_Selection", [this](int v) { Vehicle_Selection(v); });
  register_op("SelectFun", [this] { SelectFun(); });
  register_op("BuyFun", [this] { BuyFun(); });
  register_op("Reward_Show_Vehicle", [this] { Reward_Show_Vehicle(); });
  register_op("Reward_Show_VehicleGiven", [this] { Reward_Show_VehicleGiven(); });
  register_op("Reward_Show_Night_Mode", [this] { Reward_Show_Night_Mode(); });
  register_op("Reward_Givn_Night", [this] { Reward_Givn_Night(); });
  register_op("UpdateTextCions", [this] { UpdateTextCions(); });
  register_op("Update_Buyed_Vehicle", [this] { Update_Buyed_Vehicle(); });
  register_op("ChangeSoundVlue", [this] { ChangeSoundVlue(); });
  register_op("ChangevfxVlue", [this] { ChangevfxVlue(); });
  register_op_text("ControlChngeMainMenu", [this](const std::string& b) { ControlChngeMainMenu(b); });
}

Main_Menu::~Main_Menu() {
  if (_ins == this) _ins = nullptr;
}

// ------------------------------------------------------------------------------------ start-up

void Main_Menu::on_start() {
  if (!_ins) _ins = this;  // a destroyed menu clears itself, so an empty slot is the only test
  if (SoundsManager* sm = SoundsManager::instance) sm->PlayMM_Music();
  engine().set_time_scale(1.0f);
  device::set_never_sleep(true);

  // Three tests, three saves, so that each counter is on disk before the next is looked at.
  for (std::string_view key : {k::Mode1, k::Mode2, k::Mode3}) {
    if (store().get_int(key) == 0) store().set_int(key, 1);
    store().save();
  }

  m_vehicle_keys.clear();
  for (const ObjRef& v : Vehicles) m_vehicle_keys.push_back(v ? k::vehicle_unlock_key(v->name()) : std::string());
  if (Is_Vehilces_Locked) {
    for (const std::string& key : m_vehicle_keys)
      if (!key.empty() && !store().has_key(key)) {
        store().set_int(key, 0);
        store().save();
      }
    if (!m_vehicle_keys.empty() && !m_vehicle_keys[0].empty()) {
      store().set_int(m_vehicle_keys[0], 1);
      store().save();
    }
  } else {
    for (const std::string& key : m_vehicle_keys)
      if (!key.empty() && !store().has_key(key)) {
        store().set_int(key, 1);
        store().save();
      }
  }

  const int night = store().get_int(k::Night_Unlocked);
  set_child_shown(Night_Mode_Btn, 0, false);
  set_child_shown(Night_Mode_Btn, 1, night != 0);

  NextLvlFun();
  if (Is_Level_locked) Levels_Lock();

  IsFrom_Rewarded = false;
  AudioListener::set_paused(false);

  set_shown(Cross_Promotion, cross_promotion_shown());
  promoAppLink = promo_app_link();
  AnalyticsLog::log_event("USER ENTERED IN MAIN MENU");
}

void Main_Menu::NextLvlFun() {
  if (!IsNextLevel) return;
  const int32_t L = levelNum;
  if (level_blocks::next_level(L).has_value()) {
    Next_Level_Int = L + 1;
    LevelSelect(L + 1);
  } else {
    show(Mode_Selection_Panel);
    hide(Main_Menu_Panel);
  }
  IsNextLevel = false;
}

// ---------------------------------------------------------------------------------- dispatchers

void Main_Menu::click_sound() const {
  if (SoundsManager* sm = SoundsManager::instance) sm->playClick();
}

void Main_Menu::interstitial_if(std::string adscalling::*sw) {
  if (adscalling::switch_on(sw))
    if (AdGateway* ads = AdGateway::instance()) ads->ShowInterstitialWithLoading();
}

void Main_Menu::swap(const ObjRef& leaving, const ObjRef& arriving) {
  play_state(leaving, "BACK");
  Delay_Panels(arriving, leaving);
}

void Main_Menu::swap_back(const ObjRef& leaving, const ObjRef& arriving) {
  play_state(leaving, "BACK");
  Delay_PanelsBACK(arriving, leaving);
}

void Main_Menu::Main_Menu_Buttons(const std::string& btn) {
  click_sound();
  auto mode_flags = [](int old1, int classic3, int new4) {
    store().set_int(k::DrivingOldMod1, old1);
    store().set_int(k::ClasicalParkingMode3, classic3);
    store().set_int(k::DrivingNewMod4, new4);
  };
  auto weather = [this](int day, int night) {
    play_state(Weather_Selection_Panel, "BACK");
    store().set_int(k::Day, day);
    store().set_int(k::Night, night);
    store().set_int(k::ParkingMode, 0);
    ObjRef level_panel;
    if (store().get_int(k::DrivingOldMod1) == 1)
      level_panel = Levelselection_MD1;
    else if (store().get_int(k::ClasicalParkingMode3) == 1)
      level_panel = Levelselection_MD3;
    else if (store().get_int(k::DrivingNewMod4) == 1)
      level_panel = Levelselection_MD4;
    if (level_panel) Delay_Panels(level_panel, Weather_Selection_Panel);
    interstitial_if(&adscalling::weather_interstital);
  };

  if (btn == "start") {
    swap(Main_Menu_Panel, Vehicle_Selection_Panel);
    play_state(Main_MenuCamera, "default");
    cameranum = 0;
    interstitial_if(&adscalling::play_button_interstital);
    AnalyticsLog::log_event("USER CLICKED PLAY BUTTON");
  } else if (btn == "play") {
    swap(Vehicle_Selection_Panel, Mode_Selection_Panel);
    interstitial_if(&adscalling::player_select_button_interstital);
  } else if (btn == "day") {
    weather(1, 0);
  } else if (btn == "night") {
    weather(0, 1);
  } else if (btn == "yes") {
    device::quit();
    AnalyticsLog::log_event("USER CLICKED EXIT YES BUTTON");
  } else if (btn == "no") {
    swap(Exit_Panel, Main_Menu_Panel);
    if (AdGateway* ads = AdGateway::instance()) ads->HideBanner(2);
    interstitial_if(&adscalling::exit_button_interstital);
  } else if (btn == "settingoff") {
    interstitial_if(&adscalling::setting_ok_button_interstital);
  } else if (btn == "exit") {
    swap(Main_Menu_Panel, Exit_Panel);
    invoke("Ad_show", 1.4f);
  } else if (btn == "mode1" || btn == "mode3" || btn == "mode4") {
    swap(Mode_Selection_Panel, Weather_Selection_Panel);
    mode_flags(btn == "mode1", btn == "mode3", btn == "mode4");
    interstitial_if(&adscalling::mode_select_interstital);
  } else if (btn == "ParkingMode") {
    swap(Mode_Selection_Panel, Levelselection_Parking);
    store().set_int(k::ParkingMode, 1);
    store().set_int(k::Day, 0);
    store().set_int(k::Night, 0);
    interstitial_if(&adscalling::mode_select_interstital);
  } else if (btn == "ParkingJambtn") {
    store().set_int(k::ParkingMode, 0);
    store().set_int(k::Day, 0);
    store().set_int(k::Night, 0);
    engine().load_scene("ParkingJam");
    interstitial_if(&adscalling::mode_select_interstital);
  }
}

void Main_Menu::BackFun(const std::string& btn) {
  click_sound();
  if (btn == "Modeselectionback") {
    swap_back(Mode_Selection_Panel, Vehicle_Selection_Panel);
    interstitial_if(&adscalling::mode_select_interstital);
  } else if (btn == "Mode1lvlselectionback") {
    swap_back(Levelselection_MD1, Weather_Selection_Panel);
    interstitial_if(&adscalling::level_select_interstital);
  } else if (btn == "Mode2lvlselectionback") {
    swap_back(Levelselection_Parking, Mode_Selection_Panel);
    interstitial_if(&adscalling::level_select_interstital);
  } else if (btn == "Mode3lvlselectionback") {
    swap_back(Levelselection_MD3, Weather_Selection_Panel);
    interstitial_if(&adscalling::level_select_interstital);
  } else if (btn == "Mode4lvlselectionback") {
    swap_back(Levelselection_MD4, Weather_Selection_Panel);
    interstitial_if(&adscalling::level_select_interstital);
  } else if (btn == "Vehicleselectionback") {
    play_state(Main_MenuCamera, "main_camera");
    swap_back(Vehicle_Selection_Panel, Main_Menu_Panel);
    interstitial_if(&adscalling::player_select_button_interstital);
  } else if (btn == "weatherback" || btn == "weatherbackmode3") {
    swap_back(Weather_Selection_Panel, Mode_Selection_Panel);
    interstitial_if(&adscalling::weather_interstital);
  }
}

// ------------------------------------------------------------------------ panel swaps and notices

void Main_Menu::Delay_Panels(ObjRef Activate, ObjRef Deactivate) {
  start_sequence(delay_panels(Activate, Deactivate, false));
}

void Main_Menu::Delay_PanelsBACK(ObjRef Activate, ObjRef Deactivate) {
  start_sequence(delay_panels(Activate, Deactivate, true));
}

Sequence Main_Menu::delay_panels(ObjRef Activate, ObjRef Deactivate, bool back) {
  co_await wait(1.5f);
  show(BG_Image);
  if (back) play_state(BG_Image, "BACK");
  co_await wait(0.6f);
  hide(BG_Image);
  show(Activate);
  hide(Deactivate);
}

void Main_Menu::Ad_Fun() { start_sequence(notice()); }

Sequence Main_Menu::notice() {
  show(Ad_Not_available);
  co_await wait(2.0f);
  hide(Ad_Not_available);
}

void Main_Menu::Ad_show() {
  if (adscalling::switch_on(&adscalling::rectangular_banner))
    if (AdGateway* ads = AdGateway::instance()) ads->ShowBanner(2);
}

// ------------------------------------------------------------------------ level buttons and loading

void Main_Menu::Levels_Lock() {
  auto button_at = [this](int32_t i) -> Button* {
    if (i < 0 || size_t(i) >= LevelButtons.size()) return nullptr;
    return LevelButtons[size_t(i)].get();
  };
  auto look = [](Button& b, size_t child, bool on) {
    if (GameObject* c = b.object().child(child)) c->set_active(on);
  };
  auto open = [&](int32_t i) {
    if (Button* b = button_at(i)) {
      b->interactable = true;
      look(*b, 1, true);
      look(*b, 3, false);
      look(*b, 4, false);
    }
  };
  for (const Ref<Button>& r : LevelButtons)
    if (Button* b = r.get()) {
      b->interactable = false;
      look(*b, 0, false);
      look(*b, 1, false);
      look(*b, 3, true);
      look(*b, 4, true);
    }
  // The counters are read again at every step and bound the loops on their own: a counter past its
  // block opens positions of the next block too.
  for (int32_t i = 0; i < store().get_int(k::Mode1); ++i) open(i);
  for (int32_t i = 10; i - 10 < store().get_int(k::Mode2); ++i) open(i);
  for (int32_t i = 20; i - 20 < store().get_int(k::Mode3); ++i) open(i);
  for (int32_t newest : {store().get_int(k::Mode1) - 1, store().get_int(k::Mode2) + 9, store().get_int(k::Mode3) + 19})
    if (Button* b = button_at(newest)) {
      look(*b, 0, true);
      look(*b, 3, false);
      look(*b, 4, false);
    }
}

void Main_Menu::LevelSelect(int32_t levlsint) {
  click_sound();
  levelNum = levlsint;
  show(Loading_Panel);
  const std::string_view env = Game_Manager::environment_scene();
  if (!env.empty()) {
    LoadMyScene("Game_Play");
    engine().load_scene_async(env, LoadMode::Additive);
  } else {
    log_warning("level {}: none of the weather and parking flags is set, so no scene is loaded", levlsint);
  }
  if (adscalling::switch_on(&adscalling::rectangular_banner))
    if (AdGateway* ads = AdGateway::instance()) ads->ShowBanner(2);
  interstitial_if(&adscalling::level_select_interstital);
}

void Main_Menu::LoadMyScene(const std::string& sceneName) { start_sequence(load_my_scene(sceneName)); }

Sequence Main_Menu::load_my_scene(std::string sceneName) {
  std::shared_ptr<AsyncOperation> op = engine().load_scene_async(sceneName);
  op->allow_activation = false;
  while (true) {
    if (op->is_done()) co_return;
    if (op->progress() >= 0.9f) op->allow_activation = true;
    if (Image* fill = loadingLogo.get()) fill->fill_amount = op->progress();
    co_await next_frame();
  }
}

// ------------------------------------------------------------------------------------------ garage

const std::string& Main_Menu::vehicle_key(int32_t i) const {
  static const std::string kNone;
  if (i < 0 || size_t(i) >= m_vehicle_keys.size()) return kNone;
  return m_vehicle_keys[size_t(i)];
}

void Main_Menu::Vehicle_Selection(int32_t value) {
  click_sound();
  auto shown_at = [this](int32_t i, bool on) {
    if (i < 0) return;
    if (size_t(i) < Vehicles.size()) set_shown(Vehicles[size_t(i)], on);
    if (size_t(i) < VehiclesSpecs.size()) set_shown(VehiclesSpecs[size_t(i)], on);
  };
  shown_at(Selected_Car_No_Int, false);
  const int32_t last = int32_t(Vehicles.size()) - 1;
  if (Selected_Car_No_Int >= 0 && Selected_Car_No_Int <= last) Selected_Car_No_Int += value;
  if (Selected_Car_No_Int > last)
    Selected_Car_No_Int = 0;
  else if (Selected_Car_No_Int < 0)
    Selected_Car_No_Int = last;
  shown_at(Selected_Car_No_Int, true);
  Vehicle_no = Selected_Car_No_Int;
  const int32_t c = Selected_Car_No_Int;
  play_state(Main_MenuCamera, (c == 1 || c == 3 || c == 6) ? "up" : "down");
  if (c == 2 || c == 4) interstitial_if(&adscalling::player_left_right_interstital);
}

void Main_Menu::SelectFun() {
  click_sound();
  const std::string& key = vehicle_key(Selected_Car_No_Int);
  if (!key.empty() && store().get_int(key) == 1) Vehicle_no = Selected_Car_No_Int;
}

void Main_Menu::BuyFun() {
  click_sound();
  const int32_t c = Selected_Car_No_Int;
  const std::string& key = vehicle_key(c);
  if (key.empty() || size_t(c) >= Vehicle_Prices.size()) {
    log_warning("Main_Menu: no vehicle or price at garage position {}; nothing bought", c);
    return;
  }
  const int32_t price = Vehicle_Prices[size_t(c)];
  if (store().get_int(k::Points) < price) {
    show(Not_Enough_Cashh_Panel);
    return;
  }
  log_info("Main_Menu: bought {} for {} points", key, price);
  store().set_int(key, 1);
  store().save();
  store().set_int(k::Points, store().get_int(k::Points) - price);
  store().save();
}

void Main_Menu::Reward_Show_Vehicle() {
  if (!adscalling::switch_on(&adscalling::player_selection_rewarded)) {
    Ad_Fun();
    return;
  }
  AdGateway* ads = AdGateway::instance();
  if (!ads) return;
  // The gateway calls back later: hold the menu by handle, so a menu left meanwhile is not touched.
  const ObjectHandle self = object().handle();
  auto me = [self]() -> Main_Menu* {
    GameObject* o = self.get();
    return o ? o->get_component<Main_Menu>() : nullptr;
  };
  ads->ShowRewarded(
      [me] {
        if (Main_Menu* m = me()) m->Reward_Show_VehicleGiven();
      },
      [me] {
        if (Main_Menu* m = me()) m->Ad_Fun();
      });
}

void Main_Menu::Reward_Show_VehicleGiven() {
  if (Vehicle_no < 0 || size_t(Vehicle_no) >= Vehicles.size() || !Vehicles[size_t(Vehicle_no)]) {
    log_warning("Main_Menu: rewarded unlock of vehicle {}, which the garage does not have", Vehicle_no);
    return;
  }
  store().set_int(k::vehicle_unlock_key(Vehicles[size_t(Vehicle_no)]->name()), 1);
  store().save();
}

void Main_Menu::Reward_Show_Night_Mode() { Reward_Givn_Night(); }

void Main_Menu::Reward_Givn_Night() {
  set_child_shown(Night_Mode_Btn, 0, false);
  set_child_shown(Night_Mode_Btn, 1, true);
  store().set_int(k::Night_Unlocked, 1);
}

void Main_Menu::UpdateTextCions() {
  const int32_t points = store().get_int(k::Points);
  if (points != m_shown_points)
    if (Text* t = Total_Points_Text.get()) {
      t->set_text(std::to_string(points));
      m_shown_points = points;
    }
}

void Main_Menu::Update_Buyed_Vehicle() {
  const int32_t c = Selected_Car_No_Int;
  if (c != m_shown_price_cursor && c >= 0 && size_t(c) < Vehicle_Prices.size())
    if (Text* t = Cars_Points_Text.get()) {
      t->set_text(std::to_string(Vehicle_Prices[size_t(c)]));
      m_shown_price_cursor = c;
    }
  const std::string& key = vehicle_key(c);
  set_component_shown(buy_btn, !key.empty() && store().get_int(key) == 0);
  set_component_shown(select_btn, true);
  set_component_shown(Cars_Points_Text, false);
  set_component_shown(OWNED_Text, true);
  hide(BuyButtonCoins);
}

void Main_Menu::on_update() {
  UpdateTextCions();
  Update_Buyed_Vehicle();
}

// ---------------------------------------------------------------------------------------- settings

void Main_Menu::ChangeSoundVlue() {
  SoundsManager* sm = SoundsManager::instance;
  Slider* s = VfxSlider.get();
  if (!sm || !s) return;
  if (AudioSource* ch = sm->Other_Musics.get()) ch->volume = s->value();
}

void Main_Menu::ChangevfxVlue() {
  SoundsManager* sm = SoundsManager::instance;
  Slider* s = MusicSlider.get();
  if (!sm || !s) return;
  if (AudioSource* ch = sm->BG_Musics.get()) ch->volume = s->value();
}

void Main_Menu::ControlChngeMainMenu(const std::string& btn) {
  if (btn == "awrw")
    ControlSettings::control_kind = ControlSettings::ControlKind::TouchButtons;
  else if (btn == "str")
    ControlSettings::control_kind = ControlSettings::ControlKind::SteeringWheel;
  else if (btn == "gyro")
    ControlSettings::control_kind = ControlSettings::ControlKind::Tilt;
}

// ------------------------------------------------------------------------------- camera and links

void Main_Menu::Change_Cmera_Main_Menu() {
  ++cameranum;
  if (cameranum == 5) {
    cameranum = 0;
    play_state(Main_MenuCamera, "main_camera");
  } else {
    play_state(Main_MenuCamera, std::to_string(cameranum));
  }
}

void Main_Menu::Links(const std::string& link) {
  click_sound();
  device::open_url(link);
}

void Main_Menu::Application_Fun(const std::string& /*Link*/) { ::ks::Application_Fun(promoAppLink); }

void Main_Menu::dump(nlohmann::json& entry) const {
  entry["Selected_Car_No_Int"] = Selected_Car_No_Int;
  entry["cameranum"] = cameranum;
  entry["Next_Level_Int"] = Next_Level_Int;
  entry["levelNum"] = levelNum;
  entry["Vehicle_no"] = Vehicle_no;
  entry["IsFrom_Rewarded"] = IsFrom_Rewarded;
  entry["IsNextLevel"] = IsNextLevel;
  entry["promoAppLink"] = promoAppLink;
}

}  // namespace ks
