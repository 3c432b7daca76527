// Every advert request of the splash, the profile screens and the classic menu, walked row by row on
// the real scenes: with every switch on, with each of the row's switches off in turn, and without
// the advert gateway, read through the simulated advert layer's log. Buttons are pressed where the
// scene has one, so the scene's wiring is under test too; the rest are called by their names.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "game/Basic_Game_Temp/Game_Scripts/Main_Menu.h"
#include "game/front_end/Splashscenescript.h"
#include "game/saved_state/saved_keys.h"
#include "game/services/adscalling.h"
#include "platform/ad_gateway.h"
#include "tests/game/advert_rows.h"
#include "tests/scenes/screen_fixture.h"

namespace ks::test {
namespace {

namespace k = saved_keys;
const std::string kCanvas = "Main_Menu/Main_Menu/Canvas/";

class MenuAdverts : public ScreenFixture {
 public:
  void SetUp() override {
    ScreenFixture::SetUp();
    register_classic_scenes();
    eng.register_scene("Between_Rows", [](Scene&) {});
  }
  void TearDown() override {
    clear();
    ScreenFixture::TearDown();
  }

  /// Leaves nothing of the last variant: no scene of the front end, no kept object, no gateway.
  void clear() {
    frames(8);  // loads asked for by the last variant land before the scene goes
    eng.load_scene_now(eng.scene_index("Between_Rows"));
    std::vector<GameObject*> kept;
    for (const auto& o : eng.persistent_scene().roots()) kept.push_back(o.get());
    for (GameObject* o : kept) eng.destroy(*o);
    frames(1);
    AdGateway::destroy();
    prefs->delete_all();
    Splashscenescript::isfromsplash = false;
    Main_Menu::levelNum = 0;
    Main_Menu::Vehicle_no = 0;
    Main_Menu::IsFrom_Rewarded = false;
    Main_Menu::IsNextLevel = false;
  }

  /// The switch holder the splash leaves behind, every switch "True".
  adscalling& holder() { return eng.persistent_scene().create("Remote_Config").add_component<adscalling>(); }
  Main_Menu& menu() { return *at("//Main_Menu").get_component<Main_Menu>(); }
  /// The menu after its first frame, with only `panel` shown.
  void open_on(const std::string& panel) {
    eng.load_scene_now(eng.scene_index("Main_Menu"));
    frames(1);
    hide(menu().Main_Menu_Panel);
    show(ObjRef(at(kCanvas + panel)));
  }
  void press(const std::string& path) { ASSERT_TRUE(click(kCanvas + path)) << path; }
  void call(const std::string& object, const char* op, const OpArg& arg = {}) {
    GameObject& o = at(object);
    Component* c = o.find_op_owner(op);
    ASSERT_NE(c, nullptr) << op << " is not registered on " << object;
    ASSERT_TRUE(c->call_op(op, arg)) << op;
  }

  /// The requests the layer was asked for, in order, without what became of them ("-> not available").
};

struct Row {
  const char* name;  // the row's number and what triggers it
  /// Brings the game to the moment before the trigger and returns the switches the row reads.
  std::function<adscalling&(MenuAdverts&)> arrive;
  std::function<void(MenuAdverts&)> trigger;
  std::vector<Request> requests;
  float wait = 0.0f;  // game time after the trigger for requests that are made later
  /// Rewarded rows: whether the reward was given, read once the advert could have been watched.
  std::function<bool(MenuAdverts&)> rewarded = {};
};

adscalling& menu_on(MenuAdverts& t, const std::string& panel) {
  adscalling& sw = t.holder();
  t.open_on(panel);
  return sw;
}

auto on(const char* panel) {
  return [panel](MenuAdverts& t) -> adscalling& { return menu_on(t, panel); };
}
auto tap(const char* path) {
  return [path](MenuAdverts& t) { t.press(path); };
}
auto menu_call(const char* op, std::string arg) {
  return [op, arg](MenuAdverts& t) { t.call("//Main_Menu", op, OpArg(arg)); };
}

Request interstitial(Field sw) { return {sw, "ads: ShowInterstitialWithLoading"}; }

TEST_F(MenuAdverts, EverySplashProfileAndMenuRequestFollowsItsSwitchAndTheGateway) {
  using A = adscalling;
  const std::vector<Row> rows = {
      {"1 splash, 7.5 s in, with the menu load",
       [](MenuAdverts& t) -> adscalling& {
         t.eng.load_scene_now(0);
         t.run(4.1f);  // the switches have copied the remote table
         return *t.at("//Remote_Config").get_component<adscalling>();
       },
       [](MenuAdverts& t) {
         // Up to the menu's arrival: its own first frame asks for banners of its own (row 2).
         for (int i = 0; i < 600 && t.loaded_scenes().front() != "Main_Menu"; ++i) t.frames(1);
         EXPECT_EQ(t.loaded_scenes().front(), "Main_Menu");
       },
       {{&A::open_app, "ads: ShowAppOpen"}}},
      {"2 profile screen's first frame",
       [](MenuAdverts& t) -> adscalling& { return t.holder(); },
       [](MenuAdverts& t) {
         t.eng.load_scene_now(t.eng.scene_index("Main_Menu"));
         t.frames(1);
       },
       {{nullptr, "ads: HideAllBanners"},
        {&A::left_banner, "ads: ShowBanner slot 0 (left)"},
        {&A::right_banner, "ads: ShowBanner slot 1 (right)"},
        {&A::top_banner, "ads: ShowBanner slot 3 (top)"}}},
      {"3 avatar chosen",
       on("AvatarPanel"),
       tap("AvatarPanel/Avatar_1"),
       {interstitial(&A::avatar_selection_interstital)}},
      {"4 flag chosen", on("CountryPanel"), tap("CountryPanel/Flag_2"), {interstitial(&A::flag_selection_interstital)}},
      {"5 logo chosen", on("Company_Panel"), tap("Company_Panel/Logo_0"), {interstitial(&A::logo_select_interstital)}},
      {"6 accept", on("ShowInfoPanel"), tap("ShowInfoPanel/Accept_Btn"), {interstitial(&A::accept_Button_interstital)}},
      {"7 start", on("Main_Menu_Panel"), tap("Main_Menu_Panel/Start_Btn"), {interstitial(&A::play_button_interstital)}},
      {"8 play",
       on("Vehicle_Selection_Panel"),
       tap("Vehicle_Selection_Panel/Play_Btn"),
       {interstitial(&A::player_select_button_interstital)}},
      {"9 day",
       on("Weather_Selection_Panel"),
       tap("Weather_Selection_Panel/Day_Btn"),
       {interstitial(&A::weather_interstital)}},
      {"9 night",
       on("Weather_Selection_Panel"),
       tap("Weather_Selection_Panel/Night_Mode_Btn"),
       {interstitial(&A::weather_interstital)}},
      {"10 mode1",
       on("Mode_Selection_Panel"),
       tap("Mode_Selection_Panel/Mode1_Btn"),
       {interstitial(&A::mode_select_interstital)}},
      {"10 mode3",
       on("Mode_Selection_Panel"),
       tap("Mode_Selection_Panel/Mode3_Btn"),
       {interstitial(&A::mode_select_interstital)}},
      {"10 mode4",
       on("Mode_Selection_Panel"),
       tap("Mode_Selection_Panel/Mode4_Btn"),
       {interstitial(&A::mode_select_interstital)}},
      {"10 ParkingMode",
       on("Mode_Selection_Panel"),
       tap("Mode_Selection_Panel/Parking_Btn"),
       {interstitial(&A::mode_select_interstital)}},
      {"10 ParkingJambtn",
       on("Mode_Selection_Panel"),
       tap("Mode_Selection_Panel/ParkingJam_Btn"),
       {interstitial(&A::mode_select_interstital)}},
      {"11 no",
       on("Exit_Panel"),
       tap("Exit_Panel/No_Btn"),
       {{nullptr, "ads: HideBanner slot 2 (rectangle)"}, interstitial(&A::exit_button_interstital)}},
      {"12 settingoff",
       [](MenuAdverts& t) -> adscalling& {
         adscalling& sw = menu_on(t, "Main_Menu_Panel");
         t.press("Main_Menu_Panel/Settings_Btn");
         return sw;
       },
       tap("Settings_Panel/Ok_Btn"),
       {interstitial(&A::setting_ok_button_interstital)}},
      {"13 exit, 1.4 s later",
       on("Main_Menu_Panel"),
       tap("Main_Menu_Panel/Exit_Btn"),
       {{&A::rectangular_banner, "ads: ShowBanner slot 2 (rectangle)"}},
       1.5f},
      {"14 Modeselectionback",
       on("Mode_Selection_Panel"),
       tap("Mode_Selection_Panel/Back_Btn"),
       {interstitial(&A::mode_select_interstital)}},
      {"15 Mode1lvlselectionback",
       on("Levelselection_MD1"),
       tap("Levelselection_MD1/Back_Btn"),
       {interstitial(&A::level_select_interstital)}},
      {"15 Mode2lvlselectionback",
       on("Levelselection_Parking"),
       tap("Levelselection_Parking/Back_Btn"),
       {interstitial(&A::level_select_interstital)}},
      {"15 Mode3lvlselectionback",
       on("Levelselection_MD3"),
       tap("Levelselection_MD3/Back_Btn"),
       {interstitial(&A::level_select_interstital)}},
      {"15 Mode4lvlselectionback",
       on("Levelselection_MD4"),
       tap("Levelselection_MD4/Back_Btn"),
       {interstitial(&A::level_select_interstital)}},
      {"16 Vehicleselectionback",
       on("Vehicle_Selection_Panel"),
       tap("Vehicle_Selection_Panel/Back_Btn"),
       {interstitial(&A::player_select_button_interstital)}},
      {"17 weatherback",
       on("Weather_Selection_Panel"),
       tap("Weather_Selection_Panel/Back_Btn"),
       {interstitial(&A::weather_interstital)}},
      {"17 weatherbackmode3",
       on("Weather_Selection_Panel"),
       menu_call("BackFun", "weatherbackmode3"),
       {interstitial(&A::weather_interstital)}},
      {"18 level chosen",
       [](MenuAdverts& t) -> adscalling& {
         t.prefs->set_int(k::Day, 1);
         return menu_on(t, "Levelselection_MD1");
       },
       tap("Levelselection_MD1/Level_0"),
       {{&A::rectangular_banner, "ads: ShowBanner slot 2 (rectangle)"}, interstitial(&A::level_select_interstital)}},
      {"19 browsing lands on vehicle 2",
       [](MenuAdverts& t) -> adscalling& {
         adscalling& sw = menu_on(t, "Vehicle_Selection_Panel");
         t.menu().Vehicle_Selection(1);
         return sw;
       },
       tap("Vehicle_Selection_Panel/Right_Btn"),
       {interstitial(&A::player_left_right_interstital)}},
      {"19 browsing wraps to vehicle 4",
       on("Vehicle_Selection_Panel"),
       tap("Vehicle_Selection_Panel/Left_Btn"),
       {interstitial(&A::player_left_right_interstital)}},
      {"19 browsing lands on vehicle 1", on("Vehicle_Selection_Panel"), tap("Vehicle_Selection_Panel/Right_Btn"), {}},
      {"19 browsing lands on vehicle 3",
       [](MenuAdverts& t) -> adscalling& {
         adscalling& sw = menu_on(t, "Vehicle_Selection_Panel");
         t.menu().Selected_Car_No_Int = 4;
         return sw;
       },
       tap("Vehicle_Selection_Panel/Left_Btn"),
       {}},
      {"20 rewarded vehicle unlock",
       [](MenuAdverts& t) -> adscalling& {
         Main_Menu::Vehicle_no = 2;  // browsed to on an earlier visit
         return menu_on(t, "Vehicle_Selection_Panel");
       },
       tap("Vehicle_Selection_Panel/Reward_Btn"),
       {{&A::player_selection_rewarded, "ads: ShowRewarded"}},
       0.0f,
       [](MenuAdverts& t) { return t.prefs->get_int("PickupIsUnlock") == 1; }},
      {"21 rewarded level unlock",
       on("Levelselection_MD1"),
       tap("Levelselection_MD1/Level_6/Lock"),
       {{&A::level_unlock_rewarded, "ads: ShowRewarded"}},
       0.0f,
       [](MenuAdverts& t) {
         return t.at(kCanvas + "Levelselection_MD1/Level_6").get_component<Button>()->interactable &&
                Main_Menu::IsFrom_Rewarded;
       }},
  };

  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "row " << row.name);
    for (const AdVariant& v : ad_variants(row.requests)) {
      SCOPED_TRACE(v.name());
      clear();
      if (v.gateway) AdGateway::create(AdConfig{});
      adscalling& sw = row.arrive(*this);
      if (v.off) sw.*v.off = "False";
      const size_t from = log_lines().size();
      row.trigger(*this);
      const bool notice_at_once = row.rewarded && shown(kCanvas + "Ad_Not_available");
      run(row.wait);

      EXPECT_EQ(requests_logged(from), expected_requests(row.requests, v));

      if (row.rewarded) {
        // Switched off, the menu's notice answers at once, and no advert means no reward.
        EXPECT_EQ(notice_at_once, v.off != nullptr);
        run(AdGateway::kRewardWatchSeconds + 0.3f);
        if (AdGateway* ads = AdGateway::instance(); ads && ads->overlay() != AdGateway::Overlay::None) ads->close();
        frames(1);
        EXPECT_EQ(row.rewarded(*this), v.gateway && !v.off);
      }
    }
  }
}

}  // namespace
}  // namespace ks::test
