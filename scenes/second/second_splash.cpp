// The second generation's start scene: the splash picture (carrying SplashToMain), the profile
// screen (characters, flags, name and age, saving indicator), the daily-reward panel and the
// loading display. The controller is the object "SplashScene".
#include <string>

#include "engine/key_shortcut.h"
#include "engine/render_components.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "game/GameAssets/Scripts/Playerprofile.h"
#include "game/GameAssets/Scripts/SplashScene.h"
#include "game/GameAssets/Scripts/SplashToMain.h"
#include "scenes/second/second_kit.h"
#include "scenes/second/second_scenes.h"

namespace ks {

namespace {
const Vec4 kInk{0.05f, 0.07f, 0.12f, 1};
const Vec4 kGold{0.98f, 0.78f, 0.22f, 1};
const Vec4 kBlue{0.16f, 0.42f, 0.82f, 1};
const Vec4 kGreen{0.16f, 0.6f, 0.3f, 1};

// The choices of the profile: a picture under each marked or unmarked frame.
const char* kCharacters[] = {"Ana", "Ben", "Chen", "Dara"};
const char* kFlags[] = {"Blue", "Red", "Green", "Gold"};
const Vec4 kFlagColors[] = {
    {0.2f, 0.35f, 0.8f, 1}, {0.8f, 0.2f, 0.2f, 1}, {0.2f, 0.65f, 0.3f, 1}, {0.9f, 0.72f, 0.15f, 1}};
}  // namespace

void build_second_splash(Scene& s) {
  RenderSettings::reset();
  GameObject& cam = s.create("Splash Camera");
  auto& c = cam.add_component<Camera>();
  c.clear = Camera::Clear::SolidColor;
  c.background = kInk;
  add_second_audio_service(s);

  GameObject& root = s.create("SplashScene");
  auto& ss = root.add_component<SplashScene>();
  GameObject& canvas = ui::make_canvas(root, "Canvas");
  ui::make_panel(canvas, "Backdrop", kInk);

  // The splash picture; hidden at build so that the controller's showing it starts its overlay.
  GameObject& splash = ui::make_panel(canvas, "splashImage", {0.08f, 0.12f, 0.2f, 1});
  splash.add_component<SplashToMain>();
  Text& title = second_text(splash, "Title", {0.5f, 0.5f}, {0, 120}, {1100, 150}, "Kerbside", 120, kGold);
  title.bold = true;
  second_text(splash, "Subtitle", {0.5f, 0.5f}, {0, 10}, {1100, 60}, "observation course and parking", 38,
              {0.85f, 0.88f, 0.95f, 1});
  ui::make_image(splash, "Road", {0.5f, 0.5f}, {0, -110}, {1280, 80}, {0.17f, 0.18f, 0.21f, 1}).raycast_target = false;
  splash.set_active(false);
  ss.splashImage = splash;

  Text& lt = second_text(canvas, "loading_Text", {0.5f, 0}, {0, 90}, {400, 50}, "", 30, Vec4(1.0f));
  ss.loading_Text = lt;
  Image& bar = ui::make_image(canvas, "LoadingBar", {0.5f, 0}, {0, 50}, {640, 16}, kGold);
  bar.fill_method = Image::FillMethod::Horizontal;
  bar.fill_amount = 0.0f;
  bar.raycast_target = false;
  ss.LoadingBar = bar;

  // The profile screen.
  GameObject& profile = ui::make_panel(canvas, "profile", {0.07f, 0.1f, 0.17f, 0.98f});
  auto& pp = profile.add_component<Playerprofile>();
  Text& ph = second_text(profile, "Heading", {0.5f, 1}, {0, -60}, {900, 70}, "Your driver profile", 48, kGold);
  ph.bold = true;
  second_text(profile, "CharacterCaption", {0.5f, 1}, {0, -135}, {600, 40}, "Choose your driver", 28);
  // Chosen frames in green: the gold frame is the keys' focus.
  pp.selected_character = {"selected_character", {0.3f, 0.85f, 0.45f, 1}, {}};
  pp.unselected_character = {"unselected_character", {0.3f, 0.34f, 0.42f, 1}, {}};
  pp.selected_Flag = {"selected_Flag", {0.3f, 0.85f, 0.45f, 1}, {}};
  pp.unselected_flag = {"unselected_flag", {0.3f, 0.34f, 0.42f, 1}, {}};
  for (int i = 0; i < 4; ++i) {
    Button& b =
        second_button(profile, std::string("character_") + std::to_string(i), {0.5f, 1},
                      {-270.0f + 180.0f * float(i), -230}, {150, 110}, "", {1, 1, 1, 1}, &pp, "clickcharacter", i);
    Image& face = ui::make_image(b.object(), "Face", {0.5f, 0.5f}, {0, 8}, {120, 70}, {0.85f, 0.7f, 0.55f, 1});
    face.raycast_target = false;
    second_text(face.object(), "Name", {0.5f, 0.5f}, {0, 0}, {120, 40}, kCharacters[i], 24, kInk);
    pp.character.emplace_back(b.object());
  }
  second_text(profile, "FlagCaption", {0.5f, 1}, {0, -352}, {600, 40}, "Choose your flag", 28);
  for (int i = 0; i < 4; ++i) {
    Button& b = second_button(profile, std::string("flag_") + std::to_string(i), {0.5f, 1},
                              {-270.0f + 180.0f * float(i), -395}, {150, 90}, "", {1, 1, 1, 1}, &pp, "clickflag", i);
    Image& cloth = ui::make_image(b.object(), "Cloth", {0.5f, 0.5f}, {0, 0}, {120, 62}, kFlagColors[i]);
    cloth.raycast_target = false;
    second_text(cloth.object(), "Name", {0.5f, 0.5f}, {0, 0}, {120, 40}, kFlags[i], 22, Vec4(1.0f));
    pp.Flag.emplace_back(b.object());
  }
  InputField& name = ui::make_input_field(profile, "name_player", {0.5f, 1}, {-170, -510}, {300, 56}, "Your name");
  name.character_limit = 24;
  pp.name_player = name;
  // On keys the name comes first: Enter types into it, Enter again ends the typing.
  add_key_shortcut(name.object(), Action::Count).focus_first = true;
  InputField& age = ui::make_input_field(profile, "age_player", {0.5f, 1}, {170, -510}, {300, 56}, "Your age");
  age.character_limit = 3;
  pp.age_player = age;
  second_button(profile, "Save", {0.5f, 1}, {-130, -600}, {220, 64}, "SAVE", kBlue, &pp, "saveplayerprofile");
  second_button(profile, "Continue", {0.5f, 1}, {130, -600}, {220, 64}, "CONTINUE", kGreen, &ss, "EngineStart");
  GameObject& saving = ui::make_rect(profile, "saving", {0.5f, 1}, {0, -672}, {400, 40});
  second_text(saving, "Text", {0.5f, 0.5f}, {0, 0}, {400, 40}, "Saving...", 26, kGold);
  saving.set_active(false);
  pp.saving = saving;
  GameObject& saved = ui::make_rect(profile, "shaska", {0.5f, 1}, {0, -672}, {400, 40});
  second_text(saved, "Text", {0.5f, 0.5f}, {0, 0}, {400, 40}, "Profile saved", 26, {0.5f, 0.9f, 0.5f, 1});
  saved.set_active(false);
  pp.shaska = saved;
  profile.set_active(false);
  ss.profile = profile;

  // The daily reward: a welcome gift note and the way on to the menu.
  GameObject& daily = ui::make_panel(canvas, "DailyReward", {0.04f, 0.06f, 0.1f, 0.96f});
  Text& dh = second_text(daily, "Heading", {0.5f, 0.5f}, {0, 150}, {900, 80}, "Daily reward", 56, kGold);
  dh.bold = true;
  second_text(daily, "Gift", {0.5f, 0.5f}, {0, 50}, {900, 60}, "Welcome! Your 500 starting coins are in the bank.", 30);
  second_text(daily, "Hint", {0.5f, 0.5f}, {0, -10}, {900, 50}, "Come back each day for more.", 26,
              {0.8f, 0.84f, 0.92f, 1});
  Button& collect =
      second_button(daily, "Collect", {0.5f, 0.5f}, {0, -110}, {260, 70}, "COLLECT", kGreen, &ss, "SplashToMain");
  add_key_shortcut(collect.object(), Action::Confirm).focus_first = true;
  daily.set_active(false);
  ss.DailyReward = daily;
}

}  // namespace ks
