// "Main_Menu", the classic menu scene. Sections: shared widget helpers · the 3D garage and the menu
// camera · the panels (main, quit, garage, mode, weather, levels, settings, loading, notices) · the
// profile screens · the components and their references.
//
// Every object a component field names is named after that field; the objects that carry the
// components are named after their classes, so scripts reach "//Main_Menu" and "//ProfileSelctionScrpt".
// Panels have an Animator whose first state rests them in place and whose "BACK" state slides them
// away; showing a panel again starts it at rest.
#include "scenes/main_menu_scene.h"

#include <string>
#include <vector>

#include "engine/animation.h"
#include "engine/audio_source.h"
#include "engine/key_shortcut.h"
#include "engine/render_components.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "game/Basic_Game_Temp/Game_Scripts/AudioManager_BG.h"
#include "game/Basic_Game_Temp/Game_Scripts/Main_Menu.h"
#include "game/Basic_Game_Temp/Game_Scripts/RewardedAD_lVLBTN.h"
#include "game/Basic_Game_Temp/Game_Scripts/Rotate_GameobjctInput.h"
#include "game/Basic_Game_Temp/Game_Scripts/RotationAround_Gameobject.h"
#include "game/Basic_Game_Temp/Game_Scripts/SoundsManager.h"
#include "game/front_end/ProfileSelctionScrpt.h"
#include "game/front_end/orbit_drag_area.h"
#include "game/services/Ad_link.h"
#include "platform/video_player.h"
#include "scenes/controls_panel.h"
#include "scenes/fps_overlay.h"
#include "scenes/game_play/dressing_pieces.h"
#include "scenes/game_play/level_data.h"
#include "scenes/game_play/pieces.h"
#include "vehicle/car_setup.h"

namespace ks {
namespace {

const Vec4 kWhite{1, 1, 1, 1};
const Vec4 kGold{0.98f, 0.78f, 0.22f, 1};
const Vec4 kInk{0.85f, 0.88f, 0.95f, 1};
const Vec4 kPanel{0.07f, 0.09f, 0.14f, 0.94f};
const Vec4 kBlue{0.18f, 0.46f, 0.86f, 1};
const Vec4 kGreen{0.18f, 0.60f, 0.32f, 1};
const Vec4 kOrange{0.85f, 0.5f, 0.14f, 1};
const Vec4 kPurple{0.56f, 0.3f, 0.72f, 1};
const Vec4 kGrey{0.3f, 0.33f, 0.4f, 1};
const Vec4 kRed{0.78f, 0.22f, 0.2f, 1};

// ------------------------------------------------------------------------------ widget helpers

Text& label(GameObject& parent, std::string name, Vec2 anchor, Vec2 pos, Vec2 size, std::string text, float font,
            Vec4 color = kInk, bool bold = false) {
  Text& t = ui::make_text(parent, std::move(name), anchor, pos, size, std::move(text), font);
  t.color = color;
  t.bold = bold;
  t.raycast_target = false;
  return t;
}

Button& button(GameObject& parent, std::string name, Vec2 anchor, Vec2 pos, Vec2 size, std::string text, Vec4 color,
               float font = 28.0f) {
  Button& b = ui::make_button(parent, std::move(name), anchor, pos, size, std::move(text), color);
  if (GameObject* lo = b.object().find_child("Text")) {
    Text* t = lo->get_component<Text>();
    t->color = kWhite;
    t->bold = true;
    t->font_size = font;
    t->raycast_target = false;
  }
  return b;
}

/// A click that calls an int operation of the object that carries it (buttons pass only texts).
void on_click_int(Button& b, GameObject& target, std::string op, int value) {
  const ObjectHandle h = target.handle();
  b.on_click_add([h, op = std::move(op), value] {
    if (GameObject* o = h.get())
      if (Component* c = o->find_op_owner(op)) c->call_op(op, value);
  });
}

/// A click that shows one object and hides another (scene wiring between panels).
void on_click_swap(Button& b, GameObject* show_it, GameObject* hide_it) {
  const ObjectHandle s = show_it ? show_it->handle() : ObjectHandle{};
  const ObjectHandle h = hide_it ? hide_it->handle() : ObjectHandle{};
  b.on_click_add([s, h] {
    if (GameObject* o = h.get()) o->set_active(false);
    if (GameObject* o = s.get()) o->set_active(true);
  });
}

/// Rests at its place in the first state; "BACK" slides it down and out over 1.2 s.
void add_panel_animation(GameObject& panel) {
  auto& a = panel.add_component<Animator>();
  a.add_state("Idle", make_slide_clip("Idle", Vec3(0.0f), Vec3(0.0f), 0.1f));
  a.add_state("BACK", make_slide_clip("BACK", Vec3(0.0f), Vec3(0.0f, -780.0f, 0.0f), 1.2f));
}

GameObject& panel(GameObject& canvas, std::string name, std::string title, bool animated = true) {
  GameObject& p = ui::make_panel(canvas, std::move(name), kPanel);
  if (!title.empty()) label(p, "Title", {0.5f, 1}, {0, -60}, {1100, 80}, std::move(title), 52, kGold, true);
  if (animated) add_panel_animation(p);
  p.set_active(false);
  return p;
}

Button& back_button(GameObject& p, GameObject& menu, const char* which) {
  Button& b = button(p, "Back_Btn", {0, 0}, {30, 30}, {180, 64}, "BACK", kGrey);
  b.on_click_call(menu, "BackFun", std::string(which));
  return b;
}

/// Where the keys and the controller start on a panel: its main choice.
void keys_start_here(Button& b) { add_key_shortcut(b.object(), Action::Count).focus_first = true; }

/// The panel's way back for Escape and the controller's B, on a button not named back or close.
void keys_back_here(Button& b) { add_key_shortcut(b.object(), Action::Count, true); }

// ------------------------------------------------------------------------- garage and camera

struct Garage {
  std::vector<ObjRef> cars;
  GameObject* target = nullptr;
};

Garage build_garage(Scene& s, const ClassicLevels& data) {
  Paint paint;
  Garage g;
  GameObject& root = s.create("Garage");
  GameObject& floor = s.create("Garage_Floor", &root);
  auto& fr = add_model_renderer(floor);
  fr.parts.clear();
  fr.add_part(MeshShape::Plane, {0, 0, 0}, {60, 1, 60});
  fr.set_material(paint.of({0.24f, 0.26f, 0.3f, 1}));
  GameObject& plate = s.create("Turntable_Plate", &root);
  auto& pr = add_model_renderer(plate);
  pr.parts.clear();
  pr.add_part(MeshShape::Cylinder, {0, 0.1f, 0}, {7.5f, 0.2f, 7.5f});
  // Dark enough that the lamps above do not burn it white under the garage's captions.
  pr.set_material(paint.of({0.16f, 0.17f, 0.2f, 1}));

  GameObject& table = s.create("Turntable", &root);
  auto& spin = table.add_component<Rotate_GameobjctInput>();
  spin.rotation = {0, 14, 0};
  spin.space = Rotate_GameobjctInput::Space::World;
  for (size_t i = 0; i < data.garage.size(); ++i) {
    const VehicleData& v = data.garage[i];
    GameObject& car = s.create(v.name, &table);
    car.set_local_position({0, 0.75f, 0});
    add_car_body(car, v.body, v.color, paint);
    add_hover_outline(car, v);
    car.set_active(i == 0);
    g.cars.emplace_back(car);
  }
  g.target = &s.create("Garage_Target", &root);
  g.target->set_local_position({0, 0.9f, 0});

  GameObject& sun = s.create("Sun");
  sun.set_rotation(euler_deg(50, 30, 0));
  auto& l = sun.add_component<Light>(LightType::Directional);
  l.intensity = 1.1f;
  for (int i = 0; i < 2; ++i) {
    GameObject& lamp = s.create("Garage_Lamp", &root);
    lamp.set_local_position({i == 0 ? -6.0f : 6.0f, 6, -3});
    auto& pl = lamp.add_component<Light>(LightType::Point);
    pl.intensity = 1.4f;
    pl.range = 18;
    pl.color = {1.0f, 0.92f, 0.8f, 1};
  }
  return g;
}

AnimClip camera_shot(std::string name, Vec3 at, float pitch, float yaw) {
  AnimClip c;
  c.name = std::move(name);
  c.channels = kAnimPosition | kAnimRotation;
  const Quat r = euler_deg(pitch, yaw, 0.0f);
  // A short dolly into the shot, so a change of shot reads as a camera move.
  c.keys.push_back({0.0f, at + Vec3(0.0f, 0.4f, -1.2f), r, Vec3(1.0f)});
  c.keys.push_back({0.9f, at, r, Vec3(1.0f)});
  return c;
}

GameObject& build_menu_camera(Scene& s, GameObject& target) {
  GameObject& rig = s.create("Camera_Rig");
  rig.set_position({0, 3.2f, -9.5f});
  auto& orbit = rig.add_component<RotationAround_Gameobject>();
  orbit.target = target;
  orbit.distance = 9.5f;
  orbit.rotationSpeed = 0.25f;
  orbit.yMinLimit = 2.0f;
  orbit.yMaxLimit = 40.0f;
  GameObject& cam = s.create("Main_MenuCamera", &rig);
  auto& c = cam.add_component<Camera>();
  c.clear = Camera::Clear::Sky;
  c.far_clip = 300.0f;
  auto& a = cam.add_component<Animator>();
  a.add_state("main_camera", camera_shot("main_camera", {-3.2f, 0.4f, -1.5f}, 0.0f, 0.0f));
  a.add_state("default", camera_shot("default", {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f));
  a.add_state("up", camera_shot("up", {0.0f, 1.4f, 1.0f}, 8.0f, 0.0f));
  a.add_state("down", camera_shot("down", {0.0f, -0.8f, 1.5f}, -4.0f, 0.0f));
  a.add_state("1", camera_shot("1", {-2.0f, 0.0f, 1.0f}, 0.0f, 10.0f));
  a.add_state("2", camera_shot("2", {2.0f, 0.0f, 1.0f}, 0.0f, -10.0f));
  a.add_state("3", camera_shot("3", {0.0f, 2.5f, 2.0f}, 12.0f, 0.0f));
  a.add_state("4", camera_shot("4", {0.0f, -1.0f, 3.0f}, -6.0f, 0.0f));
  return cam;
}

// ------------------------------------------------------------------------------------ panels

std::string level_caption(const ClassicLevels& data, int level) {
  std::string name = (level >= 0 && size_t(level) < data.levels.size()) ? data.levels[size_t(level)].name : "";
  return std::to_string(level + 1) + "\n" + name;
}

/// A level button with the five looks the layout switches: 0 newest marker, 1 open look, 2 its
/// caption (never switched), 3 locked shade, 4 the padlock, which asks for a rewarded advert.
Button& level_button(GameObject& p, GameObject& menu, const ClassicLevels& data, int level, Vec2 pos, Vec4 color) {
  const Vec2 size{200, 96};
  Button& b = ui::make_button(p, "Level_" + std::to_string(level), {0.5f, 0.5f}, pos, size, {}, color);
  GameObject& o = b.object();
  Image& newest = ui::make_image(o, "Newest", {0.5f, 1}, {0, 6}, {size.x + 8, 10}, kGold);
  newest.raycast_target = false;
  Image& open = ui::make_image(o, "Open", {0.5f, 0}, {0, 6}, {size.x - 20, 6}, kWhite);
  open.raycast_target = false;
  Text& cap = label(o, "Caption", {0.5f, 0.5f}, {0, 0}, {size.x - 12, size.y - 8}, level_caption(data, level), 22,
                    kWhite, true);
  cap.wrap = true;
  Image& shade = ui::make_image(o, "Locked", {0.5f, 0.5f}, {0, 0}, size, {0.02f, 0.02f, 0.04f, 0.55f});
  shade.raycast_target = false;
  Button& lock = button(o, "Lock", {1, 1}, {12, 12}, {40, 40}, "AD", kRed, 16);
  o.add_component<RewardedAD_lVLBTN>().num = level;
  lock.on_click_call(o, "SHOWREWARDED");
  on_click_int(b, menu, "LevelSelect", level);
  return b;
}

GameObject& level_panel(GameObject& canvas, GameObject& menu, const ClassicLevels& data, std::string name,
                        std::string title, int first, int last, Vec4 color, const char* back,
                        std::vector<Ref<Button>>& buttons, size_t first_position) {
  GameObject& p = panel(canvas, std::move(name), std::move(title));
  const int count = last - first + 1;
  const int per_row = 5;
  for (int i = 0; i < count; ++i) {
    const int row = i / per_row, col = i % per_row;
    const int in_row = std::min(per_row, count - row * per_row);
    const float x = (float(col) - float(in_row - 1) * 0.5f) * 220.0f;
    const float y = 90.0f - float(row) * 130.0f;
    Button& b = level_button(p, menu, data, first + i, {x, y}, color);
    if (i == 0) keys_start_here(b);
    const size_t at = first_position + size_t(i);
    if (buttons.size() <= at) buttons.resize(at + 1);
    buttons[at] = b;
  }
  back_button(p, menu, back);
  return p;
}

/// The cross-promotion widget: a button that opens the promoted app's address, whose face the
/// remote picture covers once it has arrived. Without a media address the picture is hidden and the
/// button's own caption shows. The video player has no picture of its own to show here.
GameObject& build_cross_promotion(Scene& s, GameObject& main, GameObject& menu_obj) {
  Button& promo = button(main, "Cross_Promotion", {1, 0}, {-40, 40}, {240, 150}, "TRY OUR\nOTHER GAME", kPurple, 22);
  promo.on_click_call(menu_obj, "Application_Fun", std::string());
  GameObject& face = ui::make_rect(promo.object(), "adImageObject", {0.5f, 0.5f}, {0, 0}, {228, 138});
  RawImage& picture = face.add_component<RawImage>();
  picture.raycast_target = false;
  picture.set_enabled(false);  // until the picture has arrived: the caption shows meanwhile
  GameObject& screen = ui::make_rect(promo.object(), "videoPlayer", {0.5f, 0.5f}, {0, 0}, {228, 138});
  VideoPlayer& player = screen.add_component<VideoPlayer>();
  Ad_link& link = s.create("Ad_link", &promo.object()).add_component<Ad_link>();
  link.rawImage = picture;
  link.videoPlayer = player;
  link.adImageObject = face;
  return promo.object();
}

struct Panels {
  GameObject* main = nullptr;
  GameObject* garage_back = nullptr;
};

}  // namespace

void build_main_menu(Scene& s) {
  RenderSettings::reset();
  RenderSettings& rs = RenderSettings::current();
  rs.skybox = gradient_sky({0.22f, 0.36f, 0.62f, 1}, {0.75f, 0.8f, 0.86f, 1}, {0.3f, 0.3f, 0.32f, 1});
  rs.ambient_light = {0.6f, 0.6f, 0.65f, 1};

  const ClassicLevels data = load_classic_levels(classic_levels_file());
  Garage garage = build_garage(s, data);
  GameObject& camera = build_menu_camera(s, *garage.target);

  // The profile controller starts first: it shows the main panel unless the run came from the
  // splash, and the menu's start may then trade that panel for the mode choice after "Next".
  GameObject& profile_obj = s.create("ProfileSelctionScrpt");
  auto& profile = profile_obj.add_component<ProfileSelctionScrpt>();
  GameObject& menu_obj = s.create("Main_Menu");
  auto& mm = menu_obj.add_component<Main_Menu>();
  GameObject& volume_obj = s.create("AudioManager_BG");
  auto& volumes = volume_obj.add_component<AudioManager_BG>();

  mm.Is_Level_locked = true;
  mm.Is_Vehilces_Locked = true;
  mm.Vehicles = garage.cars;
  mm.Main_MenuCamera = camera;
  mm.PROFILEselctionScrpt = profile;

  GameObject& canvas = ui::make_canvas(menu_obj, "Canvas");

  // ---- main panel ----
  GameObject& main = ui::make_rect(canvas, "Main_Menu_Panel", {0.5f, 0.5f}, {0, 0}, {1280, 720});
  main.get_component<RectTransform>()->stretch();
  add_panel_animation(main);
  {
    Image& band = ui::make_image(main, "Band", {0, 0.5f}, {0, 0}, {480, 720}, kPanel);
    band.raycast_target = false;
    label(main, "Title", {0, 1}, {20, -50}, {440, 100}, "Kerbside", 76, kGold, true);
    label(main, "Subtitle", {0, 1}, {20, -150}, {440, 40}, "driving school & parking", 26);
    Button& start = button(main, "Start_Btn", {0, 1}, {70, -230}, {340, 80}, "PLAY", kGreen, 34);
    start.on_click_call(menu_obj, "Main_Menu_Buttons", std::string("start"));
    keys_start_here(start);
    Button& settings = button(main, "Settings_Btn", {0, 1}, {70, -330}, {340, 70}, "SETTINGS", kBlue);
    button(main, "Camera_Btn", {0, 1}, {70, -420}, {340, 70}, "CAMERA", kGrey)
        .on_click_call(menu_obj, "Change_Cmera_Main_Menu");
    Button& quit = button(main, "Exit_Btn", {0, 1}, {70, -510}, {340, 70}, "QUIT", kRed);
    quit.on_click_call(menu_obj, "Main_Menu_Buttons", std::string("exit"));
    // The root of the menus: back asks whether to leave the game.
    keys_back_here(quit);
    button(main, "Privacy_Btn", {0, 0}, {40, 30}, {190, 44}, "Privacy", kGrey, 20)
        .on_click_call(menu_obj, "Links", std::string("https://kerbside.example.org/privacy"));
    button(main, "More_Games_Btn", {0, 0}, {250, 30}, {190, 44}, "More games", kGrey, 20)
        .on_click_call(menu_obj, "Links", std::string("https://kerbside.example.org/games"));
    mm.Cross_Promotion = build_cross_promotion(s, main, menu_obj);
    settings.object().set_name("Settings_Btn");
    mm.Main_Menu_Panel = main;
  }

  // ---- quit confirmation ----
  GameObject& exit_panel = panel(canvas, "Exit_Panel", "Quit the game?");
  button(exit_panel, "Yes_Btn", {0.5f, 0.5f}, {-140, -20}, {220, 80}, "YES", kRed)
      .on_click_call(menu_obj, "Main_Menu_Buttons", std::string("yes"));
  Button& stay = button(exit_panel, "No_Btn", {0.5f, 0.5f}, {140, -20}, {220, 80}, "NO", kGreen);
  stay.on_click_call(menu_obj, "Main_Menu_Buttons", std::string("no"));
  // A stray Enter must not end the game: the keys start on staying, and back is staying too.
  keys_start_here(stay);
  keys_back_here(stay);
  mm.Exit_Panel = exit_panel;

  // ---- garage ----
  GameObject& garage_panel = ui::make_rect(canvas, "Vehicle_Selection_Panel", {0.5f, 0.5f}, {0, 0}, {1280, 720});
  garage_panel.get_component<RectTransform>()->stretch();
  add_panel_animation(garage_panel);
  garage_panel.set_active(false);
  {
    // Free space of the panel turns the orbit camera; the widgets on top keep their own presses.
    Image& drag = ui::make_image(garage_panel, "Orbit_Drag_Area", {0.5f, 0.5f}, {0, 0}, {1280, 720}, {0, 0, 0, 0});
    drag.object().get_component<RectTransform>()->stretch();
    drag.object().add_component<OrbitDragArea>();
    label(garage_panel, "Title", {0.5f, 1}, {0, -50}, {800, 70}, "Garage", 52, kGold, true);
    Image& bal = ui::make_image(garage_panel, "Points_Box", {1, 1}, {-30, -30}, {300, 64}, kPanel);
    bal.raycast_target = false;
    label(bal.object(), "Caption", {0, 0.5f}, {20, 0}, {120, 60}, "Points", 24);
    mm.Total_Points_Text =
        label(bal.object(), "Total_Points_Text", {1, 0.5f}, {-20, 0}, {150, 60}, "0", 32, kGold, true);
    button(garage_panel, "Left_Btn", {0, 0.5f}, {30, 0}, {90, 120}, "<", kGrey, 48);
    button(garage_panel, "Right_Btn", {1, 0.5f}, {-30, 0}, {90, 120}, ">", kGrey, 48);
    on_click_int(*garage_panel.find_child("Left_Btn")->get_component<Button>(), menu_obj, "Vehicle_Selection", -1);
    on_click_int(*garage_panel.find_child("Right_Btn")->get_component<Button>(), menu_obj, "Vehicle_Selection", 1);

    for (size_t i = 0; i < data.garage.size(); ++i) {
      const VehicleData& v = data.garage[i];
      // One finished first level pays for the second car; the rest take a few levels each.
      static constexpr int kPrices[] = {0, 500, 1500, 3000, 5000};
      const int price = i < std::size(kPrices) ? kPrices[i] : 5000 + int(i) * 1000;
      Image& spec = ui::make_image(garage_panel, "Spec_" + v.name, {0, 1}, {140, -120}, {360, 210}, kPanel);
      spec.raycast_target = false;
      label(spec.object(), "Name", {0.5f, 1}, {0, -12}, {340, 50}, v.name, 34, kGold, true);
      const CarSetup& setup = car_preset(v.preset);
      const std::string lines[] = {
          "Mass  " + std::to_string(int(setup.mass)) + " kg", "Health  " + std::to_string(v.Vehicle_Health),
          price == 0 ? std::string("Price  free") : "Price  " + std::to_string(price) + " pts"};
      const char* names[] = {"Mass", "Health", "Price"};
      for (int l = 0; l < 3; ++l)
        label(spec.object(), names[l], {0, 1}, {24, -75.0f - 37.0f * float(l)}, {320, 36}, lines[l], 22).align =
            Text::Align::Left;
      spec.object().set_active(i == 0);
      mm.VehiclesSpecs.emplace_back(spec.object());
      mm.Vehicle_Prices.push_back(price);
    }
    mm.Cars_Points_Text = label(garage_panel, "Cars_Points_Text", {0.5f, 0}, {0, 190}, {300, 50}, "", 30, kGold, true);
    ui::make_image(garage_panel, "Owned_Band", {0.5f, 0}, {0, 190}, {520, 44}, kPanel).raycast_target = false;
    mm.OWNED_Text =
        label(garage_panel, "OWNED_Text", {0.5f, 0}, {0, 190}, {500, 40}, "Owned cars can be driven", 24, kWhite, true);
    Button& buy = button(garage_panel, "buy_btn", {0.5f, 0}, {-200, 110}, {200, 80}, "BUY", kOrange);
    buy.on_click_call(menu_obj, "BuyFun");
    mm.buy_btn = buy;
    Button& sel = button(garage_panel, "select_btn", {0.5f, 0}, {0, 110}, {180, 80}, "SELECT", kBlue);
    sel.on_click_call(menu_obj, "SelectFun");
    mm.select_btn = sel;
    button(garage_panel, "Reward_Btn", {0.5f, 0}, {200, 110}, {200, 80}, "UNLOCK (AD)", kPurple, 22)
        .on_click_call(menu_obj, "Reward_Show_Vehicle");
    GameObject& coins = ui::make_rect(garage_panel, "BuyButtonCoins", {0.5f, 0}, {0, 40}, {200, 50});
    label(coins, "Text", {0.5f, 0.5f}, {0, 0}, {200, 50}, "COINS", 22);
    mm.BuyButtonCoins = coins;
    Button& next = button(garage_panel, "Play_Btn", {1, 0}, {-30, 30}, {220, 80}, "NEXT", kGreen, 32);
    next.on_click_call(menu_obj, "Main_Menu_Buttons", std::string("play"));
    keys_start_here(next);
    back_button(garage_panel, menu_obj, "Vehicleselectionback");

    GameObject& poor = panel(canvas, "Not_Enough_Cashh_Panel", "Not enough points", false);
    label(poor, "Text", {0.5f, 0.5f}, {0, 40}, {900, 60}, "Finish more levels to earn points.", 30);
    Button& poor_ok = button(poor, "Ok_Btn", {0.5f, 0.5f}, {0, -80}, {200, 70}, "OK", kBlue);
    on_click_swap(poor_ok, nullptr, &poor);
    keys_back_here(poor_ok);
    mm.Not_Enough_Cashh_Panel = poor;
  }
  mm.Vehicle_Selection_Panel = garage_panel;

  // ---- mode choice ----
  GameObject& modes = panel(canvas, "Mode_Selection_Panel", "Choose a mode");
  {
    struct ModeButton {
      const char* name;
      const char* text;
      const char* arg;
      Vec4 color;
    };
    const ModeButton list[] = {{"Mode1_Btn", "COUNTRY\nROADS", "mode1", kBlue},
                               {"Mode3_Btn", "CLASSIC\nLANES", "mode3", kOrange},
                               {"Mode4_Btn", "CITY\nDRIVING", "mode4", kPurple},
                               {"Parking_Btn", "PARKING", "ParkingMode", kGreen},
                               {"ParkingJam_Btn", "PARKING\nJAM", "ParkingJambtn", kRed}};
    float x = -480;
    for (const ModeButton& m : list) {
      Button& b = button(modes, m.name, {0.5f, 0.5f}, {x, 0}, {210, 200}, m.text, m.color, 28);
      b.on_click_call(menu_obj, "Main_Menu_Buttons", std::string(m.arg));
      if (x == -480) keys_start_here(b);
      x += 240;
    }
    back_button(modes, menu_obj, "Modeselectionback");
  }
  mm.Mode_Selection_Panel = modes;

  // ---- weather ----
  GameObject& weather = panel(canvas, "Weather_Selection_Panel", "Day or night?");
  {
    Button& day = button(weather, "Day_Btn", {0.5f, 0.5f}, {-180, 0}, {300, 220}, "DAY", {0.85f, 0.62f, 0.15f, 1}, 40);
    day.on_click_call(menu_obj, "Main_Menu_Buttons", std::string("day"));
    keys_start_here(day);
    // No label of make_button: children 0 and 1 are the locked and unlocked looks.
    Button& night =
        ui::make_button(weather, "Night_Mode_Btn", {0.5f, 0.5f}, {180, 0}, {300, 220}, {}, {0.16f, 0.2f, 0.42f, 1});
    night.on_click_call(menu_obj, "Main_Menu_Buttons", std::string("night"));
    Image& locked = ui::make_image(night.object(), "Locked_Look", {1, 1}, {-30, -30}, {44, 44}, kRed);
    locked.raycast_target = false;
    Image& unlocked = ui::make_image(night.object(), "Unlocked_Look", {0.5f, 0}, {0, 20}, {240, 8}, kGold);
    unlocked.raycast_target = false;
    label(night.object(), "Text", {0.5f, 0.5f}, {0, 10}, {280, 80}, "NIGHT", 40, kWhite, true);
    mm.Night_Mode_Btn = night.object();
    button(weather, "Night_Unlock_Btn", {0.5f, 0.5f}, {180, -160}, {300, 60}, "UNLOCK NIGHT", kPurple, 22)
        .on_click_call(menu_obj, "Reward_Show_Night_Mode");
    back_button(weather, menu_obj, "weatherback");
  }
  mm.Weather_Selection_Panel = weather;

  // ---- level panels ----
  // LevelButtons by unlock position: 0-24 are levels 0-24; the city levels 29-34 follow at 25-30, in
  // the block the third counter opens, so finishing level 24 opens level 29 and each city level
  // finished there opens the next button while the counter allows.
  std::vector<Ref<Button>> buttons;
  mm.Levelselection_MD1 = level_panel(canvas, menu_obj, data, "Levelselection_MD1", "Country roads", 0, 9, kBlue,
                                      "Mode1lvlselectionback", buttons, 0);
  mm.Levelselection_Parking = level_panel(canvas, menu_obj, data, "Levelselection_Parking", "Parking", 10, 19, kGreen,
                                          "Mode2lvlselectionback", buttons, 10);
  mm.Levelselection_MD3 = level_panel(canvas, menu_obj, data, "Levelselection_MD3", "Classic lanes", 20, 24, kOrange,
                                      "Mode3lvlselectionback", buttons, 20);
  mm.Levelselection_MD4 = level_panel(canvas, menu_obj, data, "Levelselection_MD4", "City driving", 29, 34, kPurple,
                                      "Mode4lvlselectionback", buttons, 25);
  mm.LevelButtons = std::move(buttons);

  // ---- settings ----
  GameObject& settings = panel(canvas, "Settings_Panel", "Settings", false);
  {
    label(settings, "Music_Caption", {0.5f, 0.5f}, {-300, 120}, {260, 50}, "Music", 30);
    Slider& music = ui::make_slider(settings, "MusicSlider", {0.5f, 0.5f}, {100, 120}, {480, 36}, 0, 1, 1);
    label(settings, "Effects_Caption", {0.5f, 0.5f}, {-300, 40}, {260, 50}, "Effects", 30);
    Slider& fx = ui::make_slider(settings, "VfxSlider", {0.5f, 0.5f}, {100, 40}, {480, 36}, 0, 1, 1);
    label(settings, "Controls_Caption", {0.5f, 0.5f}, {0, -50}, {600, 50}, "Controls", 30);
    struct ControlButton {
      const char* name;
      const char* text;
      const char* arg;
    };
    const ControlButton controls[] = {
        {"Buttons_Btn", "ARROWS", "awrw"}, {"Wheel_Btn", "WHEEL", "str"}, {"Tilt_Btn", "TILT", "gyro"}};
    float x = -240;
    for (const ControlButton& c : controls) {
      button(settings, c.name, {0.5f, 0.5f}, {x, -130}, {200, 70}, c.text, kGrey)
          .on_click_call(menu_obj, "ControlChngeMainMenu", std::string(c.arg));
      x += 240;
    }
    Button& ok = button(settings, "Ok_Btn", {0.5f, 0}, {0, 70}, {220, 70}, "OK", kGreen);
    ok.on_click_call(volume_obj, "SaveSoundSetting");
    ok.on_click_call(menu_obj, "Main_Menu_Buttons", std::string("settingoff"));
    on_click_swap(ok, nullptr, &settings);
    keys_back_here(ok);
    mm.MusicSlider = music;
    mm.VfxSlider = fx;
    const ObjectHandle menu_h = menu_obj.handle(), vol_h = volume_obj.handle();
    auto call = [](ObjectHandle h, const char* op) {
      if (GameObject* o = h.get())
        if (Component* c = o->find_op_owner(op)) c->call_op(op);
    };
    music.on_value_changed_add([=](float) {
      call(menu_h, "ChangevfxVlue");
      call(vol_h, "Update_Sound");
    });
    fx.on_value_changed_add([=](float) {
      call(menu_h, "ChangeSoundVlue");
      call(vol_h, "Update_Sound");
    });
    volumes.Bg_Slider = music;
    volumes.Sound_Effect_Slider = fx;
    // The menu's volumes are the audio service's music and effects channels, kept across runs.
    if (SoundsManager* sm = SoundsManager::instance) {
      volumes.BAckground_Audio.push_back(sm->BG_Musics);
      volumes.Sound_Effect_Audio.push_back(sm->Other_Musics);
    }
    on_click_swap(*main.find_child("Settings_Btn")->get_component<Button>(), &settings, nullptr);
  }

  // The key bindings open from the settings panel and close back onto it.
  {
    GameObject& controls = build_controls_panel(canvas);
    Button& keys = button(settings, "Keys_Btn", {0.5f, 0}, {-300, 70}, {220, 70}, "KEYS", kBlue);
    on_click_swap(keys, &controls, nullptr);
  }

  // ---- loading, notices, transition ----
  GameObject& loading = panel(canvas, "Loading_Panel", "", false);
  {
    label(loading, "Text", {0.5f, 0.5f}, {0, 60}, {800, 80}, "Loading...", 48, kWhite, true);
    ui::make_image(loading, "Bar", {0.5f, 0.5f}, {0, -30}, {640, 28}, {0.2f, 0.22f, 0.28f, 1}).raycast_target = false;
    Image& fill = ui::make_image(loading, "loadingLogo", {0.5f, 0.5f}, {0, -30}, {632, 20}, kGold);
    fill.fill_method = Image::FillMethod::Horizontal;
    fill.fill_amount = 0.0f;
    fill.raycast_target = false;
    mm.loadingLogo = fill;
  }
  mm.Loading_Panel = loading;

  Image& notice =
      ui::make_image(canvas, "Ad_Not_available", {0.5f, 0}, {0, 120}, {640, 70}, {0.1f, 0.1f, 0.12f, 0.92f});
  label(notice.object(), "Text", {0.5f, 0.5f}, {0, 0}, {620, 60}, "No video available right now", 28, kWhite);
  notice.object().set_active(false);
  mm.Ad_Not_available = notice.object();

  GameObject& adv = ui::make_rect(canvas, "Loading_Adv", {0.5f, 0.5f}, {0, 0}, {10, 10});
  adv.set_active(false);
  mm.Loading_Adv = adv;

  // ---- profile screens ----
  {
    profile.MainMenuPanel = main;
    GameObject& welcome = panel(canvas, "WelcomePanel", "Welcome to Kerbside", false);
    label(welcome, "Text", {0.5f, 0.5f}, {0, 60}, {1000, 120},
          "Learn the rules of the road, then park like a pro.\nTell us who you are first.", 30);
    GameObject& name_panel = panel(canvas, "Player_Name_Panel", "Your name", false);
    InputField& player =
        ui::make_input_field(name_panel, "PlayerNmeInput", {0.5f, 0.5f}, {0, 40}, {520, 70}, "Type your name");
    Button& save_name = button(name_panel, "SaveBtnName", {0.5f, 0.5f}, {0, -80}, {220, 70}, "SAVE", kGreen);
    GameObject& avatars = panel(canvas, "AvatarPanel", "Choose your picture", false);
    GameObject& company = panel(canvas, "Company_Panel", "Your driving school", false);
    InputField& company_in =
        ui::make_input_field(company, "CompanyNmeInput", {0.5f, 0.5f}, {0, 150}, {520, 70}, "Type its name");
    Button& save_company = button(company, "SaveBtnCompny", {0.5f, 0}, {0, 80}, {220, 70}, "SAVE", kGreen);
    GameObject& country = panel(canvas, "CountryPanel", "Where do you drive?", false);
    GameObject& info = panel(canvas, "ShowInfoPanel", "Your profile", false);

    on_click_swap(button(welcome, "Continue_Btn", {0.5f, 0}, {0, 120}, {260, 80}, "CONTINUE", kGreen), &name_panel,
                  &welcome);
    on_click_swap(save_name, &avatars, &name_panel);
    for (int i = 0; i < 4; ++i) {
      const std::string pic = "ui/profile/avatar_" + std::to_string(i) + ".png";
      profile.AvatarAllSprites.push_back(pic);
      Button& b = ui::make_button(avatars, "Avatar_" + std::to_string(i), {0.5f, 0.5f}, {(float(i) - 1.5f) * 200.0f, 0},
                                  {160, 160}, {}, kWhite);
      b.object().get_component<Image>()->sprite = pic;
      on_click_int(b, profile_obj, "AvatarSlectionFun", i);
      on_click_swap(b, &company, nullptr);
    }
    for (int i = 0; i < 4; ++i) {
      const std::string pic = "ui/profile/logo_" + std::to_string(i) + ".png";
      profile.LogoAllSprites.push_back(pic);
      Button& b = ui::make_button(company, "Logo_" + std::to_string(i), {0.5f, 0.5f}, {(float(i) - 1.5f) * 180.0f, -20},
                                  {140, 140}, {}, kWhite);
      b.object().get_component<Image>()->sprite = pic;
      on_click_int(b, profile_obj, "CompanyLogoSlectionFun", i);
    }
    on_click_swap(save_company, &country, &company);
    for (int i = 0; i < 4; ++i) {
      const std::string pic = "ui/profile/flag_" + std::to_string(i) + ".png";
      profile.CountryAllSprites.push_back(pic);
      Button& b = ui::make_button(country, "Flag_" + std::to_string(i), {0.5f, 0.5f}, {(float(i) - 1.5f) * 200.0f, 0},
                                  {160, 160}, {}, kWhite);
      b.object().get_component<Image>()->sprite = pic;
      on_click_int(b, profile_obj, "CountrySlectionFun", i);
      b.on_click_call(profile_obj, "ShowInfoCompnyFun");
    }
    Image& avatar_img = ui::make_image(info, "AvatarImage", {0.5f, 0.5f}, {-260, 40}, {180, 180});
    Image& logo_img = ui::make_image(info, "LogoImage", {0.5f, 0.5f}, {0, 40}, {180, 180});
    Image& flag_img = ui::make_image(info, "CountryImage", {0.5f, 0.5f}, {260, 40}, {180, 180});
    Text& who = label(info, "Names", {0.5f, 0.5f}, {0, -110}, {900, 60}, "", 32, kWhite, true);
    // The card repeats the two typed names; they live only in their fields.
    const ObjectHandle who_h = who.object().handle(), player_h = player.object().handle(),
                       company_h = company_in.object().handle();
    for (int i = 0; i < 4; ++i)
      country.find_child("Flag_" + std::to_string(i))
          ->get_component<Button>()
          ->on_click_add([who_h, player_h, company_h] {
            GameObject* w = who_h.get();
            GameObject* p = player_h.get();
            GameObject* c = company_h.get();
            if (!w || !p || !c) return;
            w->get_component<Text>()->set_text(p->get_component<InputField>()->text() + "  \xC2\xB7  " +
                                               c->get_component<InputField>()->text());
          });
    Button& accept = button(info, "Accept_Btn", {0.5f, 0}, {0, 80}, {260, 80}, "LET'S DRIVE", kGreen);
    accept.on_click_call(profile_obj, "Accept_Button_Interstital");
    accept.on_click_call(profile_obj, "ShowInfoPanelEnd");

    profile.WelcomePanel = welcome;
    profile.AvatarPanel = avatars;
    profile.CountryPanel = country;
    profile.ShowInfoPanel = info;
    profile.LoadingAdvPanel = adv;
    profile.PlayerNmeInput = player;
    profile.CompanyNmeInput = company_in;
    profile.SaveBtnName = save_name;
    profile.SaveBtnCompny = save_company;
    profile.IsPlayerNamePanel = true;
    profile.IsCompnyNamePanel = true;
    profile.AvatarImage = avatar_img;
    profile.LogoImage = logo_img;
    profile.CountryImage = flag_img;
  }

  // The transition image is drawn over every panel while a swap completes.
  Image& bg = ui::make_image(canvas, "BG_Image", {0.5f, 0.5f}, {0, 0}, {1280, 720}, {0.04f, 0.05f, 0.08f, 1});
  bg.object().get_component<RectTransform>()->stretch();
  {
    auto& a = bg.object().add_component<Animator>();
    a.add_state("Idle", make_slide_clip("Idle", Vec3(0.0f), Vec3(0.0f), 0.1f));
    a.add_state("BACK", make_slide_clip("BACK", Vec3(-1280.0f, 0.0f, 0.0f), Vec3(0.0f), 0.3f));
    label(bg.object(), "Logo", {0.5f, 0.5f}, {0, 0}, {800, 120}, "Kerbside", 80, kGold, true);
  }
  bg.object().set_active(false);
  mm.BG_Image = bg.object();
  build_fps_overlay(s);
}

}  // namespace ks
