// Where the classic front end meets the online services and the gameplay screen: the menu's
// cross-promotion widget with its remote picture and app link, push messaging carried by the
// splash's Remote_Config for the whole run, and the level's instructions typed on the gameplay screen.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/device.h"
#include "engine/render_components.h"
#include "game/Basic_Game_Temp/Game_Scripts/Main_Menu.h"
#include "game/front_end/AutoTypeText.h"
#include "game/services/Ad_link.h"
#include "game/services/FirebaseMessagingManager.h"
#include "game/services/FirebaseRemoteConfigHandler.h"
#include "game/services/NotificationPermission.h"
#include "game/services/adscalling.h"
#include "platform/web_picture.h"
#include "scenes/game_play/level_instructions.h"
#include "tests/scenes/screen_fixture.h"
#include "vehicle/vehicle_controller.h"

namespace ks::test {
namespace {

const std::string kPromo = "Main_Menu/Main_Menu/Canvas/Main_Menu_Panel/Cross_Promotion";

int logged(std::string_view text) {
  int n = 0;
  for (const LogLine& l : log_lines()) n += l.text == text;
  return n;
}

class FrontEndWiring : public ScreenFixture {
 public:
  void SetUp() override {
    ScreenFixture::SetUp();
    register_classic_scenes();
    device::set_url_opener([this](const std::string& u) {
      opened.push_back(u);
      return true;
    });
  }
  void TearDown() override {
    stop_media_downloads();
    device::reset();
    ScreenFixture::TearDown();
  }
  std::vector<std::string> opened;
};

TEST_F(FrontEndWiring, CrossPromotionShowsTheRemotePictureUnderItsSwitchAndOpensTheAppLink) {
  struct Case {
    const char* name;
    const char* shown;  // the switch `cross_promotion`
    std::string media;
    bool picture;  // the downloaded picture covers the button's face
  };
  const std::string picture = "file://" + std::string(KS_SOURCE_DIR) + "/assets/ui/profile/logo_1.png";
  const std::vector<Case> cases = {{"picture", "True", picture, true},
                                   {"no media address", "True", "", false},
                                   {"switched off", "False", picture, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_reset();
    opened.clear();
    GameObject& holder = eng.persistent_scene().create("Remote_Config");
    auto& handler = holder.add_component<FirebaseRemoteConfigHandler>();
    handler.set_enabled(false);  // no fetch: the table stays as the test writes it
    handler.RemoteData = FirebaseRemoteConfigHandler::shipped_table();
    for (auto& e : handler.RemoteData)
      if (e.key == "cross_promotion_app_link") e.value = "https://example.org/app";
    auto& sw = holder.add_component<adscalling>();
    sw.cross_promotion = c.shown;
    sw.cross_promotion_image_video_link = c.media;
    sw.cross_promotion_app_link = "https://example.org/older";

    eng.load_scene_now(eng.scene_index("Main_Menu"));
    frames(1);
    EXPECT_EQ(shown(kPromo), std::string(c.shown) == "True");
    EXPECT_EQ(eng.find_path("//Main_Menu")->get_component<Main_Menu>()->promoAppLink, "https://example.org/app");
    auto* face = at(kPromo + "/adImageObject").get_component<RawImage>();
    for (int i = 0; i < 600 && face->texture_id < 0 && shown(kPromo) && !c.media.empty(); ++i) {
      frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    run(0.6f);
    EXPECT_EQ(face->texture_id >= 0, c.picture);
    EXPECT_EQ(shown(kPromo + "/adImageObject"), c.picture);
    EXPECT_EQ(logged("Detected Image URL"), std::string(c.shown) == "True" ? 1 : 0) << "a hidden widget loads nothing";

    if (shown(kPromo)) {
      ASSERT_TRUE(click(kPromo));
      EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/app"}) << "the table's link, read at menu start";
    }
    eng.destroy(holder);
    frames(1);
  }
}

TEST_F(FrontEndWiring, TheSplashStartsPushMessagingOncePerRunOnItsRemoteConfig) {
  eng.load_scene_now(0);
  run(1.9f);
  EXPECT_EQ(logged("Firebase ready"), 0) << "waits for its object to be shown";
  run(0.4f);
  EXPECT_EQ(logged("Firebase ready"), 1);
  run(6.0f);
  ASSERT_EQ(loaded_scenes(), std::vector<std::string>{"Main_Menu"});
  GameObject& remote = at("//Remote_Config");
  EXPECT_EQ(remote.scene(), &eng.persistent_scene());
  EXPECT_NE(remote.get_component<game::FirebaseMessagingManager>(), nullptr);
  EXPECT_NE(remote.get_component<NotificationPermission>(), nullptr);

  // A second visit to the splash brings switches of its own and nothing more.
  eng.load_scene_now(0);
  run(8.0f);
  std::vector<game::FirebaseMessagingManager*> managers;
  eng.find_components(managers, true);
  EXPECT_EQ(managers.size(), 1u);
  EXPECT_EQ(logged("Firebase ready"), 1);
}

TEST_F(FrontEndWiring, TheGameplayScreenTypesTheLevelsInstructionsUntilTheCarCanBeDriven) {
  const std::vector<std::string>& texts = classic_level_instructions();
  ASSERT_GE(texts.size(), 35u);
  struct Case {
    int level;
    std::string want;
  };
  const std::vector<Case> cases = {{3, texts[3]}, {30, texts[30]}, {26, ""}, {-1, ""}, {60, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    Main_Menu::levelNum = c.level;
    load_game_play();
    GameObject& car = eng.active_scene()->create("Car");
    auto& controller = car.add_component<VehicleController>();
    controller.set_can_control(false);  // as the level builds its cars
    gm->Vehicle_Selected = car;
    Text& label = *at("Game_Play/Canvas/Instructions_Panel/Instruction_Text").get_component<Text>();
    frames(2);
    EXPECT_LT(label.text.size(), c.want.size() + 1);
    run(0.05f * float(c.want.size()) + 0.2f);
    EXPECT_EQ(label.text, c.want);
    EXPECT_TRUE(shown("Game_Play/Canvas/Instructions_Panel"));
    controller.set_can_control(true);
    frames(1);
    EXPECT_FALSE(shown("Game_Play/Canvas/Instructions_Panel"));
    controller.set_can_control(false);  // out of the car at the finish: they do not come back
    frames(1);
    EXPECT_FALSE(shown("Game_Play/Canvas/Instructions_Panel"));
  }
}

}  // namespace
}  // namespace ks::test
