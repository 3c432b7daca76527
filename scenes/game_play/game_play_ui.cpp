// The classic gameplay screen.
//
// Sections: look (colours, widget helpers) · driving controls (Rcc_convas) · heads-up display · notices
// and banners · walking phase and cutscene buttons · finish and result panels · overlays · assembly.
//
// Layout on the 1280x720 reference canvas, +y up. The vehicle package's controls take the bottom
// corners (steering bottom-left, pedals and its boost button bottom-right); the game's driving buttons sit
// above them inside Rcc_convas, so they go away with it during cutscenes, the walking phase and station
// scenes. What must stay while walking (pause, enter and exit buttons, notices) is outside it. Draw
// order is hierarchy order: tints first, panels and the fade last.
#include "scenes/game_play/game_play_ui.h"

#include "vehicle/vehicle_controller.h"

#include <string>

#include "engine/audio_clip.h"
#include "engine/audio_source.h"
#include "engine/pointer_relay.h"
#include "engine/scene.h"
#include "engine/screen_fade.h"
#include "engine/ui.h"
#include "game/Basic_Game_Temp/Game_Scripts/Game_Manager.h"
#include "game/Basic_Game_Temp/Game_Scripts/game_play_hud.h"
#include "game/desktop/BeltReminder.h"
#include "game/front_end/AutoTypeText.h"
#include "game/scene_dressing/confetti_fall.h"
#include "game/stations/RCC_CONVAS_MANGE.h"
#include "scenes/game_play/game_play_keys.h"
#include "scenes/game_play/level_instructions.h"
#include "vehicle/driving_hud.h"
#include "vehicle/onscreen_controls.h"
#include "vehicle/pedal_button.h"

namespace ks {
namespace {

// ---------------------------------------------------------------------------------------------- look

const Vec4 kWhite{1, 1, 1, 1};
// Dark text for the gold tags and the gold lights button, where white would be hard to read.
const Vec4 kInk{0.08f, 0.09f, 0.12f, 1};
const Vec4 kWindow{0.09f, 0.11f, 0.17f, 0.96f};
// Laid over the screen behind a result panel's window; at 0.55 alpha the game still shows through.
const Vec4 kDim{0, 0, 0, 0.55f};
const Vec4 kGreen{0.18f, 0.66f, 0.32f, 1};
const Vec4 kBlue{0.18f, 0.46f, 0.86f, 1};
const Vec4 kOrange{0.94f, 0.58f, 0.12f, 1};
const Vec4 kRed{0.84f, 0.22f, 0.18f, 1};
const Vec4 kGold{0.98f, 0.78f, 0.22f, 1};
const Vec4 kGrey{0.32f, 0.35f, 0.42f, 0.9f};

const Vec2 kTopLeft{0, 1}, kTop{0.5f, 1}, kTopRight{1, 1}, kCentre{0.5f, 0.5f};
// The advert layer's banners take the top 50 px of the canvas; the screen's top row starts below them.
constexpr float kHudTop = 62.0f;
const Vec2 kBottomLeft{0, 0}, kBottom{0.5f, 0}, kBottomRight{1, 0}, kRight{1, 0.5f};

// Returns the text it was given, so it can wrap the call that makes one.
Text& style_text(Text& t, Vec4 color, bool bold) {
  t.color = color;
  t.bold = bold;
  return t;
}

Text& label(GameObject& parent, std::string name, Vec2 anchor, Vec2 pos, Vec2 size, std::string text, float font_size,
            Vec4 color = kWhite, bool bold = true) {
  return style_text(ui::make_text(parent, std::move(name), anchor, pos, size, std::move(text), font_size), color, bold);
}

// A coloured button with a white bold label and a darker rim beneath it.
Button& button(GameObject& parent, std::string name, Vec2 anchor, Vec2 pos, Vec2 size, std::string text, Vec4 color,
               float font_size = 28.0f) {
  // The label is reached through the button's child named "Text", because make_button takes no
  // font size or text colour.
  Button& b = ui::make_button(parent, std::move(name), anchor, pos, size, std::move(text), color);
  if (GameObject* lo = b.object().find_child("Text")) {
    Text* t = lo->get_component<Text>();
    t->font_size = font_size;
    style_text(*t, kWhite, true);
  }
  b.highlighted_color = {1.08f, 1.08f, 1.08f, 1};
  b.pressed_color = {0.75f, 0.75f, 0.75f, 1};
  return b;
}

// A framed window: a rim of the accent colour around a dark body, centred in its parent.
GameObject& framed(GameObject& parent, std::string name, Vec2 anchor, Vec2 pos, Vec2 size, Vec4 accent,
                   Vec4 body = kWindow) {
  Image& rim = ui::make_image(parent, std::move(name), anchor, pos, size, accent);
  Image& inner = ui::make_image(rim.object(), "Body", kCentre, {0, 0}, size - Vec2(8, 8), body);
  inner.raycast_target = false;
  return rim.object();
}

// Returns the object it hides, so a widget can be built, hidden and stored in a controller field
// in one expression.
GameObject& hidden(GameObject& o) {
  o.set_active(false);
  return o;
}

// A graphic that never takes presses (tints, notices, overlays must not swallow the controls' touches).
template <class G>
G& passive(G& g) {
  // Changes this one graphic only; a label added beneath it keeps its own setting. Use no_presses
  // for a whole subtree.
  g.raycast_target = false;
  return g;
}

// Reaches only what is already in the subtree, so it must run after the last child has been added.
void no_presses(GameObject& o) {
  std::vector<Graphic*> graphics;
  o.get_components_in_children(graphics, true);
  for (Graphic* g : graphics) g->raycast_target = false;
}

// ------------------------------------------------------------------------------------ driving controls

struct DrivingControls {
  // What the assembly step passes on to the controller, to GamePlayHud and to the caller. The
  // pointers are borrowed; the objects belong to the canvas.
  GameObject* root = nullptr;
  OnScreenControls* controls = nullptr;
  GameObject* race_btn = nullptr;
  GameObject* nos_ad = nullptr;
  GameObject* nos_use = nullptr;
  GameObject* forward_mark = nullptr;
  GameObject* reverse_mark = nullptr;
  GameObject* blur = nullptr;
};

DrivingControls build_driving_controls(GameObject& canvas, Game_Manager& gm, GameObject& blur_img) {
  DrivingControls d;
  GameObject& rcc = ui::make_canvas(canvas, "Rcc_convas");
  d.root = &rcc;
  d.blur = &blur_img;
  OnScreenControls& controls = build_onscreen_controls(rcc);
  build_driving_hud(rcc);
  d.controls = &controls;
  GameObject& panel = controls.object();

  auto& refs = rcc.add_component<RCC_CONVAS_MANGE>();
  refs.Racebtn = controls.accelerator.get();
  refs.BrakeBtn = controls.brake.get();
  refs.Leftbtn = controls.left.get();
  refs.Rightbtn = controls.right.get();

  // The brake pedal also holds the hard brake while pressed.
  if (GameObject* brake = controls.brake.get()) {
    auto& relay = brake->add_component<PointerRelay>();
    relay.target_path = "//Brake";
    relay.down_op = "brake_down";
    relay.up_op = "brake_up";
  }

  // The package's boost button carries the game's two boost buttons, one shown at a time: the one that
  // asks for a rewarded advert, and the one that spends the boost it earned.
  GameObject* race = controls.boost.get();
  race->set_name("RaceBtnRcc");
  if (GameObject* pkg_label = race->find_child("Label")) pkg_label->set_active(false);
  d.race_btn = race;
  Button& nos_ad = button(*race, "Nos_Button_AD", kCentre, {0, 0}, {140, 120}, "NOS", kOrange, 30);
  nos_ad.on_click_call(gm, "ShowRewdInter_Nos");
  Image& ad_tag = ui::make_image(nos_ad.object(), "AD Tag", kTopRight, {-6, -6}, {44, 26}, kGold);
  passive(ad_tag);
  label(ad_tag.object(), "Text", kCentre, {0, 0}, {44, 26}, "AD", 18, kInk);
  Button& nos_use = button(*race, "Nos_Button_Use", kCentre, {0, 0}, {140, 120}, "NOS!", kBlue, 32);
  GameObject* blur = &blur_img;
  nos_use.on_click_add([blur] {
    blur->set_active(true);
    call_named("//BrakeLightsMange", "USEBOASTBTN");
  });
  hidden(nos_use.object());
  d.nos_ad = &nos_ad.object();
  d.nos_use = &nos_use.object();
  gm.Nos_Button_AD = &nos_ad.object();
  gm.Nos_Button_Use = &nos_use.object();
  gm.RaceBtnRcc = race;

  // Gears: forward and reverse, each with a lamp that shows which one is in.
  Button& fwd = button(panel, "Drive_Forward", kBottomRight, {-40, 430}, {90, 80}, "D", kGrey, 36);
  fwd.on_click_add([] { call_named("//Gear_manage", "DriveForwardFun"); });
  Image& red = passive(ui::make_image(fwd.object(), "RED", kTop, {0, -6}, {60, 8}, kRed));
  Button& rev = button(panel, "Drive_Reverse", kBottomRight, {-140, 430}, {90, 80}, "R", kGrey, 36);
  rev.on_click_add([] { call_named("//Gear_manage", "DriveReverseFun"); });
  Image& green = passive(ui::make_image(rev.object(), "GREEN", kTop, {0, -6}, {60, 8}, kGreen));
  hidden(green.object());
  d.forward_mark = &red.object();
  d.reverse_mark = &green.object();

  // Car aids above the steering.
  Button& horn = button(panel, "Horn", kBottomLeft, {40, 370}, {110, 90}, "HORN", kGrey, 24);
  horn.on_click_call(gm, "Play_Car_Horngp");
  Button& on = button(panel, "HeadLightOn", kBottomLeft, {170, 370}, {150, 90}, "LIGHTS ON", kGrey, 22);
  on.on_click_call(gm, "HeadLights_Mange_ON");
  Button& off = button(panel, "HeadLightOff", kBottomLeft, {170, 370}, {150, 90}, "LIGHTS OFF", kGold, 22);
  off.object().find_child("Text")->get_component<Text>()->color = kInk;
  off.on_click_call(gm, "HeadLights_Mange_off");
  hidden(off.object());
  gm.HeadLightOn = &on.object();
  gm.HeadLightOff = &off.object();

  Button& belt = button(panel, "SeatBelt", kBottom, {0, 40}, {260, 80}, "SEAT BELT", kGreen, 28);
  belt.on_click_call(gm, "SeatBletMnage");

  Button& style = button(panel, "Control_Change", kTopRight, {-40, -58}, {190, 64}, "CONTROLS", kBlue, 24);
  style.on_click_call(gm, "ShowReward_Control");
  Image& style_tag = passive(ui::make_image(style.object(), "AD Tag", kTopRight, {8, 8}, {44, 26}, kGold));
  label(style_tag.object(), "Text", kCentre, {0, 0}, {44, 26}, "AD", 18, kInk);
  return d;
}

// ------------------------------------------------------------------------------ heads-up display

struct Hud {
  // Only the countdown's parts are returned, since the level timers and GamePlayHud need them; the
  // health text goes straight to the controller.
  Text* time_text = nullptr;
  Image* time_panel = nullptr;
};

Hud build_hud(GameObject& canvas, Game_Manager& gm) {
  Hud h;
  Button& pause = button(canvas, "Pause_Btn", kTopLeft, {20, -kHudTop}, {80, 80}, "II", kGrey, 36);
  pause.on_click_call(gm, "Paused_Fun");

  Image& health_panel = ui::make_image(canvas, "Health_Panel", kTopLeft, {120, -kHudTop}, {250, 80}, kGrey);
  passive(health_panel);
  label(health_panel.object(), "Caption", {0, 0.5f}, {16, 0}, {110, 60}, "HEALTH", 24, kGold).align = Text::Align::Left;
  Text& health = label(health_panel.object(), "HealthTxt", {1, 0.5f}, {-16, 0}, {110, 60}, "03", 40);
  health.align = Text::Align::Right;
  gm.HealthTxt = &health;
  hidden(health_panel.object());

  Image& time_panel = passive(ui::make_image(canvas, "Timer_Panel", kTop, {0, -kHudTop}, {220, 70}, kGrey));
  Text& time = label(time_panel.object(), "TimeText", kCentre, {0, 0}, {220, 70}, "", 40);
  h.time_text = &time;
  h.time_panel = &time_panel;
  return h;
}

// --------------------------------------------------------------------------------- notices and banners

GameObject& notice(GameObject& canvas, std::string name, Vec2 anchor, Vec2 pos, Vec2 size, std::string text,
                   Vec4 accent, float font_size = 28.0f) {
  // The label is 24 narrower and 8 lower than the box, so wrapped lines stay inside the frame.
  // Presses are turned off last so that the label is covered too. The box is returned visible;
  // callers hide it themselves.
  GameObject& box = framed(canvas, std::move(name), anchor, pos, size, accent);
  label(box, "Text", kCentre, {0, 0}, size - Vec2(24, 8), std::move(text), font_size).wrap = true;
  no_presses(box);
  return box;
}

// A rule banner: [0] the icon, [1] the message the stations write.
GameObject& rule_banner(GameObject& canvas, std::string name, Vec4 accent, const char* mark, const char* message) {
  const Vec4 body{accent.r * 0.35f, accent.g * 0.35f, accent.b * 0.35f, 0.94f};
  Image& banner = ui::make_image(canvas, std::move(name), kTop, {0, -214}, {720, 96}, body);
  Image& icon = ui::make_image(banner.object(), "Icon", {0, 0.5f}, {12, 0}, {72, 72}, accent);
  label(icon.object(), "Mark", kCentre, {0, 0}, {72, 72}, mark, 48, kWhite);
  Text& msg = label(banner.object(), "Message", {0, 0.5f}, {100, 0}, {600, 84}, message, 28);
  msg.align = Text::Align::Left;
  msg.wrap = true;
  no_presses(banner.object());
  return hidden(banner.object());
}

GameObject& tint(GameObject& canvas, std::string name, Vec4 color) {
  // A tint covers the controls, so a single graphic in it that took presses would block them for
  // as long as it shows.
  GameObject& t = ui::make_panel(canvas, std::move(name), color);
  no_presses(t);
  return hidden(t);
}

// ---------------------------------------------------------------------- finish and result panels

struct Panel {
  // The root is what the controller switches, dimming included; the window is where the caller
  // puts its content.
  GameObject* root;
  GameObject* window;
};

// Builds the frame that the complete, failed and pause panels share: dimming, window and a title
// ribbon four fifths of the window's width, so a 660 window gets a 528 ribbon. The root is hidden
// before it is returned, and callers go on filling the window while it is inactive.
Panel result_panel(GameObject& canvas, std::string name, std::string title, Vec4 accent, Vec2 size) {
  GameObject& root = ui::make_panel(canvas, std::move(name), kDim);  // takes the presses behind it
  GameObject& window = framed(root, "Window", kCentre, {0, 0}, size, accent);
  Image& ribbon = ui::make_image(window, "Title Ribbon", kTop, {0, 34}, {size.x * 0.8f, 76}, accent);
  label(ribbon.object(), "Title", kCentre, {0, 0}, {size.x * 0.8f, 76}, std::move(title), 42, kWhite);
  hidden(root);
  return {&root, &window};
}

// These buttons all call one operation, GP_Buttons_Fun, which tells them apart by the string in
// what. With a width of 170, offsets of -210, 0 and 210 leave gaps of 40 between three buttons.
void panel_button(GameObject& window, Game_Manager& gm, std::string name, float x, std::string text, Vec4 color,
                  const char* what) {
  Button& b = button(window, std::move(name), kBottom, {x, 36}, {170, 72}, std::move(text), color, 28);
  b.on_click_call(gm, "GP_Buttons_Fun", std::string(what));
}

void build_complete_panel(GameObject& canvas, Game_Manager& gm) {
  Panel p = result_panel(canvas, "Complete_Panel", "Level Completed", kGold, {660, 420});
  GameObject& w = *p.window;
  label(w, "Points Caption", kCentre, {-110, 70}, {260, 50}, "Level points", 28, kGold).align = Text::Align::Left;
  // Both figures start at "0" and are handed to the controller, which has the real values.
  Text& points = label(w, "points_text", kCentre, {150, 70}, {200, 50}, "0", 36);
  points.align = Text::Align::Right;
  label(w, "Total Caption", kCentre, {-110, 10}, {260, 50}, "Total points", 28, kGold).align = Text::Align::Left;
  Text& total = label(w, "Total_Points_text", kCentre, {150, 10}, {200, 50}, "0", 36);
  total.align = Text::Align::Right;
  gm.points_text = &points;
  gm.Total_Points_text = &total;

  panel_button(w, gm, "Home", -210, "HOME", kBlue, "Home");
  panel_button(w, gm, "Restart", 0, "RESTART", kOrange, "Restart");
  // Not made with panel_button, because it registers two calls, the advert step and then the move
  // to the next level, and the controller needs a pointer to the button itself.
  Button& next = button(w, "Next_Button", kBottom, {210, 36}, {170, 72}, "NEXT", kGreen, 28);
  next.on_click_call(gm, "Next_Interstital");
  next.on_click_call(gm, "GP_Buttons_Fun", std::string("Next"));
  gm.Next_Button = &next.object();
  gm.Complete_Panel = p.root;

  // Stars over the window's title, shown with it (after it, so they are drawn on top of its dimming).
  GameObject& other = ui::make_rect(canvas, "Complete_Other_Obj", kCentre, {0, 0}, {1280, 720});
  // For i = 0, 1, 2 the stars stand at x = -110, 0 and 110, with the middle one 15 higher than its
  // neighbours.
  for (int i = 0; i < 3; ++i) {
    const float x = float(i - 1) * 110.0f;
    const float y = (i == 1) ? 305.0f : 290.0f;
    Image& star = passive(ui::make_image(other, "Star", kCentre, {x, y}, {84, 84}, kGold));
    label(star.object(), "Mark", kCentre, {0, 0}, {84, 84}, "★", 60, kWhite, false);
  }
  hidden(other);
  gm.Complete_Other_Obj = &other;
}

void build_failed_panel(GameObject& canvas, Game_Manager& gm) {
  Panel p = result_panel(canvas, "Failed_Panel", "Level Failed", kRed, {600, 360});
  label(*p.window, "Hint", kCentre, {0, 40}, {520, 90}, "Follow the rules of the road and try again.", 28).wrap = true;
  // Two buttons at -110 and 110 leave a gap of 50 around the window's centre line.
  panel_button(*p.window, gm, "Home", -110, "HOME", kBlue, "Home");
  panel_button(*p.window, gm, "Restart", 110, "RESTART", kOrange, "Restart");
  gm.Failed_Panel = p.root;
}

void build_pause_panel(GameObject& canvas, Game_Manager& gm) {
  Panel p = result_panel(canvas, "Pause_Panel", "Paused", kBlue, {600, 400});
  // Resume uses the same operation as Home and Restart with its own string, but is built
  // separately because it is larger and sits in the middle of the window.
  Button& resume = button(*p.window, "Resume", kCentre, {0, 40}, {300, 84}, "RESUME", kGreen, 34);
  resume.on_click_call(gm, "GP_Buttons_Fun", std::string("Resume"));
  panel_button(*p.window, gm, "Home", -110, "HOME", kBlue, "Home");
  panel_button(*p.window, gm, "Restart", 110, "RESTART", kOrange, "Restart");
  gm.Pause_Panel = p.root;
}

GameObject& build_confetti(GameObject& canvas) {
  GameObject& c = ui::make_rect(canvas, "Before_Finish_Confiti", kCentre, {0, 0}, {1280, 720});
  const Vec4 colours[5] = {kGold, kRed, kGreen, kBlue, {0.9f, 0.35f, 0.8f, 1}};
  for (int i = 0; i < 48; ++i) passive(ui::make_image(c, "Piece", kBottomLeft, {0, 0}, {14, 9}, colours[i % 5]));
  c.add_component<ConfettiFall>();
  return hidden(c);
}

// The boost's overlay: light streaks along the screen edges.
GameObject& build_blur(GameObject& canvas) {
  GameObject& blur = ui::make_rect(canvas, "BlurImg", kCentre, {0, 0}, {1280, 720});
  const Vec4 streak{0.75f, 0.88f, 1.0f, 0.22f};
  // The strips overlap in the four corners, where two layers of 0.22 alpha blend to about 0.39, so
  // the corners look stronger than the edges.
  ui::make_image(blur, "Top", kTop, {0, 0}, {1280, 90}, streak);
  ui::make_image(blur, "Bottom", kBottom, {0, 0}, {1280, 90}, streak);
  ui::make_image(blur, "Left", {0, 0.5f}, {0, 0}, {120, 720}, streak);
  ui::make_image(blur, "Right", kRight, {0, 0}, {120, 720}, streak);
  no_presses(blur);
  return hidden(blur);
}

}  // namespace

// ------------------------------------------------------------------------------------------ assembly

GamePlayUi build_game_play_ui(Scene& s, Game_Manager& gm) {
  GamePlayUi out;
  GameObject& canvas = ui::make_canvas(s, "Canvas");
  out.canvas = &canvas;
  auto& hud_rules = canvas.add_component<GamePlayHud>();

  gm.RED_BGIMG = &tint(canvas, "RED_BGIMG", {0.9f, 0.08f, 0.05f, 0.16f});
  gm.GREEN_BGIMG = &tint(canvas, "GREEN_BGIMG", {0.1f, 0.85f, 0.2f, 0.14f});
  GameObject& blur = build_blur(canvas);
  out.blur_img = &blur;

  DrivingControls d = build_driving_controls(canvas, gm, blur);
  gm.Rcc_convas = d.root;
  out.controls = d.controls;
  out.race_pedal =
      d.controls->accelerator.get() ? d.controls->accelerator.get()->get_component<PedalButton>() : nullptr;
  out.gear_forward_mark = d.forward_mark;
  out.gear_reverse_mark = d.reverse_mark;

  Hud h = build_hud(canvas, gm);
  out.time_text = h.time_text;

  // The reminder comes when the player gets in (below), not over the opening cutscene.
  gm.SeatBletNotDone = &hidden(notice(canvas, "SeatBletNotDone", kTop, {0, -142}, {640, 64},
                                      "Fasten your seat belt before you drive", kRed, 26));
  gm.SeatBltDone = &hidden(notice(canvas, "SeatBltDone", kTop, {0, -142}, {640, 64}, "Seat belt fastened", kGreen, 26));
  gm.Rule_Followd_img = &rule_banner(canvas, "Rule_Followd_img", kGreen, "✔", "Well done: rule followed");
  gm.Rule_Not_Followd_img = &rule_banner(canvas, "Rule_Not_Followd_img", kRed, "✖", "Rule broken");
  // The level's instructions, typed out from the start of the level until the car can be driven.
  GameObject& brief = framed(canvas, "Instructions_Panel", kTop, {0, -216}, {900, 76}, kGold);
  no_presses(brief);
  Text& brief_text = label(brief, "Instruction_Text", kCentre, {0, 0}, {876, 68}, "", 26);
  brief_text.wrap = true;
  auto& typist = brief_text.object().add_component<AutoTypeText>();
  typist.Instructions = classic_level_instructions();
  typist.IsSoundPlay = true;
  typist.Typing_Sound = clips().get("typing");
  typist.typing = brief_text.object().add_component<AudioSource>();
  typist.letterSpeed = 0.05f;
  gm.Time_Image =
      &hidden(notice(canvas, "Time_Image", kTop, {0, -324}, {520, 70}, "A short advert is coming up", kGold, 26));

  // Walking phase and cutscene.
  Button& enter = button(canvas, "EnterVehicleBtn", kRight, {-40, 60}, {220, 84}, "GET IN", kGreen, 30);
  enter.on_click_call(gm, "EnterVehicleFun");
  enter.on_click_add([&gm] {
    VehicleController* car = gm.selected_controller();
    GameObject* reminder = gm.SeatBletNotDone.get();
    if (car && reminder && !car->can_control()) reminder->set_active(true);
  });
  gm.EnterVehicleBtn = &hidden(enter.object());
  Button& exit = button(canvas, "ExitVehicleBtn", kTopRight, {-40, -130}, {190, 70}, "GET OUT", kOrange, 26);
  exit.on_click_call(gm, "ExitVehicleFun");
  gm.ExitVehicleBtn = &hidden(exit.object());
  Button& finish_exit = button(canvas, "ExitVehicleBtnFinish", kCentre, {0, -40}, {300, 90}, "GET OUT", kGreen, 34);
  finish_exit.on_click_call(gm, "FinishExitVehicleFun");
  gm.ExitVehicleBtnFinish = &hidden(finish_exit.object());

  // One skip button: its press is counted, then a rewarded advert buys the skip.
  Button& skip = button(canvas, "Skip_Cutscene", kTopRight, {-40, -kHudTop}, {220, 72}, "SKIP ▶", kGrey, 28);
  skip.on_click_call(gm, "SkitpCut_Scene");
  skip.on_click_call(gm, "Reward1");
  Image& skip_tag = passive(ui::make_image(skip.object(), "AD Tag", kTopRight, {8, 8}, {44, 26}, kGold));
  label(skip_tag.object(), "Text", kCentre, {0, 0}, {44, 26}, "AD", 18, kInk);
  hidden(skip.object());

  // The finish.
  Image& finish = passive(ui::make_image(canvas, "Before_Finishtxt", kCentre, {0, 120}, {1280, 130}, {0, 0, 0, 0.45f}));
  label(finish.object(), "Text", kCentre, {0, 0}, {1200, 120}, "You reached the finish!", 64, kGold);
  gm.Before_Finishtxt = &hidden(finish.object());
  gm.Before_Finish_Confiti = &build_confetti(canvas);

  build_complete_panel(canvas, gm);
  build_failed_panel(canvas, gm);
  build_pause_panel(canvas, gm);

  gm.Ad_Not_available = &hidden(
      notice(canvas, "Ad_Not_available", kCentre, {0, -220}, {560, 70}, "No video available right now", kOrange, 26));

  Image& fade = passive(ui::make_image(canvas, "FadeImg", kCentre, {0, 0}, {1280, 720}, {0, 0, 0, 1}));
  fade.object().get_component<RectTransform>()->stretch();
  fade.object().add_component<ScreenFade>();
  gm.FadeImg = &hidden(fade.object());

  hud_rules.instructions = brief.handle();
  hud_rules.skip_button = skip.object().handle();
  hud_rules.time_text = h.time_text;
  hud_rules.time_panel = h.time_panel;
  hud_rules.race_button = d.race_btn->handle();
  hud_rules.nos_ad = d.nos_ad->handle();
  hud_rules.nos_use = d.nos_use->handle();
  hud_rules.blur_img = blur.handle();
  hud_rules.accelerator = d.controls->accelerator;
  hud_rules.gear_forward_mark = d.forward_mark->handle();
  hud_rules.gear_reverse_mark = d.reverse_mark->handle();
  add_game_play_keys(canvas);
  canvas.add_component<BeltReminder>().accelerator = d.controls->accelerator;
  return out;
}

}  // namespace ks
