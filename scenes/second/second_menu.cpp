// The second generation's main menu: a showroom of the course cars on a turntable floor, watched
// by the orbit camera, and the menu panels over it. Panels by index: 0 home, 1 modes, 2 driving
// levels, 3 showroom, 4 settings, 5 parking levels. The controller is the object "MainMenu".
#include <string>

#include <fmt/format.h>

#include "engine/animation.h"
#include "engine/audio_source.h"
#include "engine/key_shortcut.h"
#include "engine/log.h"
#include "engine/render_components.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "game/GameAssets/Scripts/MainMenu.h"
#include "game/GameAssets/Scripts/SoundManager.h"
#include "game/GameAssets/Scripts/rectangle.h"
#include "game/NewGameAsset/Script/CameraRoation.h"
#include "game/NewGameAsset/Script/SOUNDANDCONTROLLER.h"
#include "game/NewGameAsset/Script/panelcondition.h"
#include "game/NewGameAsset/Script/touch.h"
#include "scenes/second/course_data.h"
#include "scenes/second/second_kit.h"
#include "scenes/second/second_scenes.h"

namespace ks {

namespace {

const Vec4 kInk{0.06f, 0.08f, 0.13f, 0.88f};
const Vec4 kGold{0.98f, 0.78f, 0.22f, 1};
const Vec4 kBlue{0.16f, 0.42f, 0.82f, 1};
const Vec4 kGreen{0.16f, 0.6f, 0.3f, 1};
const Vec4 kGrey{0.3f, 0.33f, 0.4f, 1};
const Vec4 kRed{0.78f, 0.2f, 0.18f, 1};

GameObject& panel(GameObject& parent, std::string name, const std::string& heading) {
  GameObject& p = ui::make_rect(parent, std::move(name), {0.5f, 0.5f}, {0, 0}, {1280, 720});
  p.get_component<RectTransform>()->stretch();
  p.add_component<CanvasGroup>();
  p.add_component<panelcondition>();
  if (!heading.empty()) {
    Image& band = ui::make_image(p, "Band", {0.5f, 1}, {0, -130}, {1280, 90}, kInk);
    band.raycast_target = false;
    Text& h = second_text(band.object(), "Heading", {0.5f, 0.5f}, {0, 0}, {1000, 70}, heading, 44, kGold);
    h.bold = true;
  }
  p.set_active(false);
  return p;
}

// The panel's main choice: the focus starts on it when the panel comes up on keys or a controller.
void keys_start_here(Button& b) { add_key_shortcut(b.object(), Action::Count).focus_first = true; }

// The panel's way back for Escape and the controller's B, with the key's hint on it.
KeyShortcut& keys_back_here(Button& b) { return add_key_shortcut(b.object(), Action::Back, true); }

// A level button: children 0 done mark, 1 lock, 2 current mark, then its number.
GameObject& level_button(GameObject& parent, MainMenu& mm, const char* prefix, int index, Vec2 pos,
                         const std::string& caption) {
  Button& b = second_button(parent, fmt::format("{}{}", prefix, index), {0.5f, 0.5f}, pos, {200, 130}, "", kBlue);
  GameObject& o = b.object();
  Image& done = ui::make_image(o, "Done", {1, 1}, {-22, -22}, {32, 32}, {0.3f, 0.85f, 0.4f, 1});
  done.raycast_target = false;
  Image& lock = ui::make_image(o, "Lock", {0.5f, 0.5f}, {0, 0}, {200, 130}, {0.1f, 0.1f, 0.12f, 0.7f});
  lock.raycast_target = false;
  second_text(lock.object(), "Text", {0.5f, 0.5f}, {0, -55}, {200, 24}, "LOCKED", 16, {0.85f, 0.85f, 0.85f, 1});
  Image& current = ui::make_image(o, "Current", {0.5f, 0}, {0, 6}, {180, 8}, kGold);
  current.raycast_target = false;
  Text& n = second_text(o, "Number", {0.5f, 0.5f}, {0, 18}, {200, 60}, std::to_string(index + 1), 46);
  n.bold = true;
  second_text(o, "Caption", {0.5f, 0.5f}, {0, -22}, {190, 40}, caption, 18, {0.9f, 0.92f, 1, 1});
  done.object().set_active(false);
  lock.object().set_active(false);
  current.object().set_active(false);
  MainMenu* m = &mm;
  b.on_click_add([m, index] {
    m->Select_Level(index);
    m->Load_Main_To_Gameplay();
  });
  if (index == 0) keys_start_here(b);
  return o;
}

// A showroom car: its body, child 0 the wheels, child 1 the lights (the shared lights material).
GameObject& showroom_car(Scene& s, GameObject& parent, const CourseVehicle& v, int index, Paint& paint,
                         const std::shared_ptr<Material>& lights) {
  GameObject& car = s.create(fmt::format("Vehicle_{}", index), &parent);
  const CarSetup& setup = course_car_setup(v.body);
  const float ride = setup.suspension_rest + setup.wheel_radius - setup.wheel_positions[0].y;
  add_car_body(car, v.body, v.color, paint);
  GameObject& wheels = s.create("Wheels", &car);
  auto& wr = add_model_renderer(wheels);
  wr.materials = {paint.tyre};
  const float d = setup.wheel_radius * 2.0f;
  for (const Vec3& w : setup.wheel_positions)
    wr.add_part(MeshShape::Cylinder, w + Vec3(0.0f, ride - setup.suspension_rest, 0.0f), {d, 0.24f, d},
                glm::angleAxis(glm::radians(90.0f), Vec3(0, 0, 1)));
  GameObject& lamp = s.create("Lights", &car);
  auto& lr = add_model_renderer(lamp);
  lr.materials = {lights};
  const Vec3 h = setup.half_extents;
  const float y = setup.body_center.y + ride;
  for (float side : {-1.0f, 1.0f})
    lr.add_part(MeshShape::Box, {side * h.x * 0.65f, y, h.z + 0.03f}, {h.x * 0.45f, 0.16f, 0.06f});
  auto& glow = lamp.add_component<Light>(LightType::Point);
  glow.color = v.light;
  glow.range = 6.0f;
  glow.intensity = 1.5f;
  lamp.set_local_position(Vec3(0.0f));
  car.set_active(false);
  return car;
}

}  // namespace

void build_second_menu(Scene& s) {
  const CourseData course = load_course(course_file());
  RenderSettings::reset();
  Paint paint;
  add_second_audio_service(s);

  GameObject& menu = s.create("MainMenu");
  auto& mm = menu.add_component<MainMenu>();
  menu.add_component<SoundCue>().op = "playMainMenuSounds";

  // The showroom: a lit floor and the cars on it.
  GameObject& env = s.create("mainenv");
  ground_slab(s, env, "Floor", Vec3(0.0f), 0.0f, {60, 60}, paint.of({0.2f, 0.22f, 0.26f, 1}));
  GameObject& disc = s.create("Turntable", &env);
  auto& dr = add_model_renderer(disc);
  dr.materials = {paint.of({0.55f, 0.57f, 0.62f, 1})};
  dr.add_part(MeshShape::Cylinder, {0.0f, 0.02f, 0.0f}, {9.0f, 0.06f, 9.0f});
  GameObject& sun = s.create("Sun", &env);
  sun.set_local_rotation(euler_deg(50.0f, 30.0f, 0.0f));
  sun.add_component<Light>(LightType::Directional).intensity = 1.1f;
  env.set_active(false);
  mm.mainenv = env;

  mm.LIGHTMATERIAL = std::make_shared<Material>(Vec4(1.0f));
  mm.LIGHTMATERIAL->name = "LIGHTMATERIAL";
  GameObject& cars = s.create("vehicles");
  cars.set_rotation(yaw_of(200.0f));  // nose and lamps towards the camera
  for (size_t i = 0; i < course.vehicles.size(); ++i) {
    mm.vehicles.emplace_back(showroom_car(s, cars, course.vehicles[i], int(i), paint, mm.LIGHTMATERIAL));
    mm.vehicle_price.push_back(course.vehicles[i].price);
    mm.COLORLIGHT.push_back(course.vehicles[i].light);
  }

  // The orbit camera and its home point.
  GameObject& home = s.create("cameraposition");
  // Looking past the car's left side, so it stands to the right of the menu's buttons.
  home.set_position({4.6f, 2.0f, -6.2f});
  home.set_rotation(look_rotation(home.position(), {-2.4f, 0.5f, 1.2f}));
  GameObject& cam = s.create("rotatingcamera");
  cam.set_position_and_rotation(home.position(), home.rotation());
  auto& camera = cam.add_component<Camera>();
  camera.clear = Camera::Clear::SolidColor;
  camera.background = {0.1f, 0.12f, 0.17f, 1};
  auto& orbit = cam.add_component<CameraRoation>();
  orbit.cameraposition = home;
  cam.add_component<touch>();
  cam.add_component<ShowroomKeys>();
  auto& anim = cam.add_component<Animator>();
  anim.add_state("idle", AnimClip{});
  anim.add_state("cameraanim",
                 make_slide_clip("cameraanim", home.position(), home.position() + Vec3(0.0f, 0.6f, 1.2f), 1.0f));
  anim.set_enabled(false);
  mm.rotatingcamera = cam;

  GameObject& canvas = ui::make_canvas(s, "Canvas");
  // Always on top of the panels: the coins and the button that brings the overlay back after the
  // showroom turned by itself (item 1 of the camera's overlay list).
  GameObject& panels_root = ui::make_rect(canvas, "Panels", {0.5f, 0.5f}, {0, 0}, {1280, 720});
  panels_root.get_component<RectTransform>()->stretch();
  panels_root.add_component<CanvasGroup>();
  GameObject& top = ui::make_rect(canvas, "TopBar", {0.5f, 1}, {0, -40}, {1280, 80});
  Image& coin_back = ui::make_image(top, "CoinBack", {1, 0.5f}, {-150, 0}, {240, 56}, kInk);
  coin_back.raycast_target = false;
  Image& coin = ui::make_image(coin_back.object(), "Coin", {0, 0.5f}, {30, 0}, {36, 36}, kGold);
  coin.raycast_target = false;
  Text& coins = second_text(coin_back.object(), "UserCoins", {0.5f, 0.5f}, {20, 0}, {170, 50}, "0", 32, kGold);
  coins.bold = true;
  mm.UserCoins.emplace_back(coins);
  second_button(top, "ShowMenu", {0, 0.5f}, {90, 0}, {140, 50}, "MENU", kGrey, &orbit, "SetCanvasItemsActive", 1);
  orbit.canvasItems = {panels_root, top};

  // The question before leaving the game, over the panels and the top bar.
  GameObject* quit_question = nullptr;
  {
    GameObject& q = ui::make_panel(canvas, "QuitPanel", {0, 0, 0, 0.6f});
    Image& box = ui::make_image(q, "Window", {0.5f, 0.5f}, {0, 0}, {640, 300}, kInk);
    second_text(box.object(), "Text", {0.5f, 0.5f}, {0, 70}, {600, 70}, "Leave the game?", 44, kGold).bold = true;
    // A stray Enter must not end the game: the keys start on staying, and back is staying too.
    Button& stay = second_button(box.object(), "Stay", {0.5f, 0.5f}, {-140, -60}, {220, 70}, "STAY", kGreen);
    GameObject* qp = &q;
    stay.on_click_add([qp] { qp->set_active(false); });
    keys_back_here(stay).focus_first = true;
    second_button(box.object(), "Quit", {0.5f, 0.5f}, {140, -60}, {220, 70}, "QUIT", kRed, &mm, "Quit");
    q.set_active(false);
    quit_question = &q;
  }

  // 0 home
  GameObject& home_panel = panel(panels_root, "HomePanel", "");
  Text& title = second_text(home_panel, "Title", {0, 1}, {230, -90}, {700, 110}, "Kerbside", 90, kGold);
  title.bold = true;
  title.align = Text::Align::Left;
  second_text(home_panel, "Subtitle", {0, 1}, {236, -195}, {700, 40}, "observation course and parking", 26).align =
      Text::Align::Left;
  const char* labels[] = {"PLAY", "SHOWROOM", "SETTINGS", "PARKING JAM", "QUIT"};
  for (int i = 0; i < 5; ++i) {
    Button& b = second_button(home_panel, fmt::format("Home_{}", labels[i]), {0, 1}, {230, -260.0f - 80.0f * float(i)},
                              {320, 64}, labels[i],
                              i == 0   ? kGreen
                              : i == 4 ? kRed
                                       : kBlue);
    MainMenu* m = &mm;
    CameraRoation* o = &orbit;
    switch (i) {
      case 0:
        b.on_click_add([m] { m->Activate_Panel(1); });
        keys_start_here(b);
        break;
      case 1:
        b.on_click_add([m, o] {
          m->Activate_Panel(3);
          m->Left_Vehicle();
          m->Right_Vehicle();
          o->On();
        });
        break;
      case 2: b.on_click_add([m] { m->Activate_Panel(4); }); break;
      case 3: b.on_click_call(mm, "ParkingJamMode"); break;
      default:
        // QUIT asks first; it is also the home panel's way back, so Escape there asks too.
        b.on_click_add([quit_question] { quit_question->set_active(true); });
        keys_back_here(b);
        break;
    }
  }
  GameObject& rect_slot = ui::make_rect(home_panel, "rectangle", {1, 0}, {-180, 120}, {300, 250});
  rect_slot.add_component<rectangle>();

  // 1 modes
  GameObject& modes = panel(panels_root, "ModePanel", "Choose a course");
  {
    MainMenu* m = &mm;
    Button& d = second_button(modes, "Mode_Driving", {0.5f, 0.5f}, {-220, 0}, {380, 200}, "DRIVING COURSE", kBlue);
    keys_start_here(d);
    d.on_click_add([m] {
      m->Select_Mode(0);
      m->Activate_Panel(2);
    });
    Button& p = second_button(modes, "Mode_Parking", {0.5f, 0.5f}, {220, 0}, {380, 200}, "PARKING COURSE", kGreen);
    p.on_click_add([m] {
      m->Select_Mode(1);
      m->Activate_Panel(5);
    });
    Button& back = second_button(modes, "Back", {0, 0}, {120, 60}, {180, 60}, "BACK", kGrey);
    keys_back_here(back);
    back.on_click_add([m] { m->Activate_Panel(0); });
  }

  auto levels_panel = [&](const char* name, const char* heading, const char* prefix,
                          const std::vector<CourseLevel>& levels, std::vector<ObjRef>& out) {
    GameObject& p = panel(panels_root, name, heading);
    for (size_t i = 0; i < levels.size(); ++i) {
      const float x = -440.0f + 220.0f * float(i % 5);
      const float y = 60.0f - 160.0f * float(i / 5);
      out.emplace_back(level_button(p, mm, prefix, int(i), {x, y}, levels[i].name));
    }
    MainMenu* m = &mm;
    Button& back = second_button(p, "Back", {0, 0}, {120, 60}, {180, 60}, "BACK", kGrey);
    keys_back_here(back);
    back.on_click_add([m] { m->Activate_Panel(1); });
    return &p;
  };
  GameObject* driving = levels_panel("DrivingLevels", "Driving course", "Level_", course.driving, mm.Levels);

  // 3 showroom
  GameObject& show = panel(panels_root, "ShowroomPanel", "");
  {
    MainMenu* m = &mm;
    CameraRoation* o = &orbit;
    // The shoulder keys by the side each button stands on: Q (LB) the left one, E (RB) the right one.
    Button& on_right = second_button(show, "Left", {1, 0.5f}, {-70, 0}, {90, 120}, ">", kGrey, &mm, "Left_Vehicle");
    add_key_shortcut(on_right.object(), Action::IndicatorRight);
    Button& on_left = second_button(show, "Right", {0, 0.5f}, {70, 0}, {90, 120}, "<", kGrey, &mm, "Right_Vehicle");
    add_key_shortcut(on_left.object(), Action::IndicatorLeft);
    Image& tag = ui::make_image(show, "PriceTag", {0.5f, 0}, {0, 170}, {300, 60}, kInk);
    tag.raycast_target = false;
    Text& price = second_text(tag.object(), "vehiclepricetext", {0.5f, 0.5f}, {20, 0}, {220, 50}, "0", 32, kGold);
    ui::make_image(tag.object(), "Coin", {0, 0.5f}, {34, 0}, {30, 30}, kGold).raycast_target = false;
    mm.vehiclepricetext = price;
    Button& buy =
        second_button(show, "buy_vehicle_button", {0.5f, 0}, {0, 90}, {260, 70}, "BUY", kGold, &mm, "Buy_Vehicle");
    mm.buy_vehicle_button = buy.object();
    keys_start_here(buy);
    Button& select = second_button(show, "select_vehicle_button", {0.5f, 0}, {0, 90}, {260, 70}, "SELECT", kGreen);
    select.on_click_add([m] {
      m->Select_Vehicle();
      m->Activate_Panel(0);
    });
    mm.select_vehicle_button = select.object();
    keys_start_here(select);
    second_button(show, "LightsOff", {1, 0}, {-130, 60}, {220, 60}, "LIGHTS OFF", kGrey, &mm, "lightoff");
    Button& back = second_button(show, "Back", {0, 0}, {120, 60}, {180, 60}, "BACK", kGrey);
    keys_back_here(back);
    back.on_click_add([m, o] {
      m->Activate_Panel(0);
      o->setposition();
    });
  }

  // 4 settings
  GameObject& settings = panel(panels_root, "SettingsPanel", "Settings");
  {
    auto& sc = settings.add_component<SOUNDANDCONTROLLER>();
    const char* kinds[] = {"ARROW", "TILT", "STEERING"};
    const char* names[] = {"BUTTONS", "TILT", "WHEEL"};
    for (int i = 0; i < 3; ++i) {
      Button& b = second_button(settings, kinds[i], {0.5f, 0.5f}, {-300.0f + 300.0f * float(i), 90}, {240, 90}, "",
                                Vec4(1.0f), &sc, "CONTROLLER", i);
      Image& off = ui::make_image(b.object(), "Unselected", {0.5f, 0.5f}, {0, 0}, {240, 90}, kGrey);
      off.raycast_target = false;
      Image& on = ui::make_image(b.object(), "Selected", {0.5f, 0.5f}, {0, 0}, {240, 90}, kGreen);
      on.raycast_target = false;
      on.object().set_active(false);
      second_text(b.object(), "Label", {0.5f, 0.5f}, {0, 0}, {240, 60}, names[i], 28).bold = true;
      (i == 0 ? sc.ARROW : i == 1 ? sc.TILT : sc.STEERING) = b.object();
      if (i == 0) keys_start_here(b);
    }
    // The sliders stand centred under the control kinds: Down from the first kind reaches the first
    // slider, not the BACK in the corner.
    second_text(settings, "SoundCaption", {0.5f, 0.5f}, {-380, -20}, {200, 40}, "Sound", 28);
    Slider& sound = ui::make_slider(settings, "SOUND", {0.5f, 0.5f}, {0, -20}, {500, 30});
    sc.SOUND = sound;
    second_text(settings, "MusicCaption", {0.5f, 0.5f}, {-380, -90}, {200, 40}, "Music", 28);
    Slider& music = ui::make_slider(settings, "MUSIC", {0.5f, 0.5f}, {0, -90}, {500, 30});
    sc.MUSIC = music;
    SOUNDANDCONTROLLER* scp = &sc;
    music.on_value_changed_add([scp](float v) {
      scp->setmusic();
      if (SoundManager* sm = SoundManager::_SoundManager)
        if (AudioSource* src = sm->musicSource.get()) src->volume = v;
    });
    sound.on_value_changed_add([scp](float v) {
      scp->SETSOUND();
      if (SoundManager* sm = SoundManager::_SoundManager)
        if (AudioSource* src = sm->sfxSource.get()) src->volume = v;
    });
    MainMenu* m = &mm;
    Button& back = second_button(settings, "Back", {0, 0}, {120, 60}, {180, 60}, "BACK", kGrey);
    keys_back_here(back);
    back.on_click_add([m] { m->Activate_Panel(0); });
  }

  GameObject* parking =
      levels_panel("ParkingLevels", "Parking course", "ParkingLevel_", course.parking, mm.LevelsParking);
  mm.panels = {home_panel, modes, *driving, show, settings, *parking};

  GameObject& poor = ui::make_panel(canvas, "not_enough_coin_panel", {0, 0, 0, 0.55f});
  Image& note = ui::make_image(poor, "Note", {0.5f, 0.5f}, {0, 0}, {560, 160}, kRed);
  second_text(note.object(), "Text", {0.5f, 0.5f}, {0, 0}, {540, 60}, "Not enough coins", 40).bold = true;
  poor.set_active(false);
  mm.not_enough_coin_panel = poor;

  GameObject& loading = ui::make_panel(canvas, "loading_panel", {0.04f, 0.05f, 0.08f, 0.97f});
  second_text(loading, "Text", {0.5f, 0.5f}, {0, 40}, {800, 80}, "Loading...", 48, kGold).bold = true;
  loading.set_active(false);
  mm.loading_panel = loading;
  GameObject& ads = s.create("adspanel", &canvas);
  ads.set_active(false);
  mm.adspanel = ads;
  log_info("second menu built: {} vehicles, {} driving and {} parking levels", course.vehicles.size(),
           course.driving.size(), course.parking.size());
}

}  // namespace ks
