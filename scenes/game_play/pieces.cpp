// Level pieces: paint, the models (cars, people, animals) and the piece switch; the other kinds of
// piece have files of their own (see pieces_internal.h).
#include "scenes/game_play/pieces.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/physics.h"
#include "engine/scene.h"
#include "game/Basic_Game_Temp/Game_Scripts/Vehicle_collision.h"
#include "scenes/game_play/dressing_pieces.h"
#include "scenes/game_play/pieces_internal.h"
#include "vehicle/car_audio.h"
#include "vehicle/car_setup.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/walking_character.h"

namespace ks {

using namespace piece_parts;

// ============================================================================================ paint

Paint::Paint() {
  // These go through the same cache as colours asked for later, so equal colours share one
  // material. A sign's mark of 0.95, 0.95, 0.95 gets the very material stored in white, and
  // changing that material would change both.
  asphalt = of({0.2f, 0.2f, 0.22f, 1});
  line_white = of({0.93f, 0.93f, 0.9f, 1});
  line_yellow = of({0.95f, 0.78f, 0.15f, 1});
  kerb = of({0.62f, 0.62f, 0.6f, 1});
  grass = of({0.32f, 0.55f, 0.24f, 1});
  concrete = of({0.68f, 0.68f, 0.66f, 1});
  dirt = of({0.52f, 0.42f, 0.3f, 1});
  lot = of({0.28f, 0.28f, 0.3f, 1});
  glass = of({0.18f, 0.25f, 0.32f, 1});
  tyre = of({0.07f, 0.07f, 0.07f, 1});
  chrome = of({0.75f, 0.76f, 0.78f, 1});
  head_lamp = glow({1.0f, 0.97f, 0.85f, 1}, 0.8f);
  tail_lamp = glow({0.55f, 0.05f, 0.05f, 1}, 0.4f);
  brake_lamp = glow({1.0f, 0.08f, 0.05f, 1}, 1.5f);
  amber_lamp = glow({1.0f, 0.6f, 0.05f, 1}, 1.5f);
  trunk = of({0.4f, 0.28f, 0.16f, 1});
  leaves_a = of({0.2f, 0.45f, 0.18f, 1});
  leaves_b = of({0.28f, 0.52f, 0.2f, 1});
  wood = of({0.6f, 0.45f, 0.28f, 1});
  metal = of({0.45f, 0.46f, 0.48f, 1});
  orange = of({0.98f, 0.45f, 0.08f, 1});
  white = of({0.95f, 0.95f, 0.95f, 1});
  red = of({0.85f, 0.1f, 0.08f, 1});
  roof = of({0.35f, 0.25f, 0.22f, 1});
  window = glow({0.55f, 0.65f, 0.75f, 1}, 0.15f);
}

// Looks for an exact match of all four components and creates a material only when there is none.
// The list is searched from the front, which is fine for the few dozen colours a level uses.
std::shared_ptr<Material> Paint::of(Vec4 color) {
  for (auto& [c, m] : m_plain)
    if (c == color) return m;
  auto m = std::make_shared<Material>(color);
  m_plain.emplace_back(color, m);
  return m;
}

std::shared_ptr<Material> Paint::glow(Vec4 color, float strength) {
  // The key is the light given off, not the base colour, so one colour at two strengths makes two
  // materials. The lamp colour 1.0, 0.9, 0.7 at strength 0.6 is stored under 0.6, 0.54, 0.42.
  const Vec4 key(Vec3(color) * strength, color.a);
  for (auto& [c, m] : m_glow)
    if (c == key) return m;
  auto m = std::make_shared<Material>(color);
  m->emission_color = Vec4(Vec3(color) * strength, 1.0f);
  m->enable_keyword("_EMISSION");
  m_glow.emplace_back(key, m);
  return m;
}

// ============================================================================================= cars

namespace piece_parts {

// A style that names no preset gets the sedan's dimensions. add_car_body also ends in the sedan
// shape for an unknown style, so the shell and its measurements still belong together.
const CarSetup& setup_of_style(std::string_view style) {
  const auto p = car_preset_from_name(style);
  return car_preset(p ? *p : CarPreset::Sedan);
}

// Height of the car's origin above the ground when it rests on its wheels.
float ride_height(const CarSetup& c) { return c.suspension_rest + c.wheel_radius - c.wheel_positions[0].y; }

// The cylinder stands along y as built, and a quarter turn about z lays it along x as an axle. The
// hub is 0.28 long against the tyre's 0.26, so it shows 1 cm on either side. The slots are indices
// into the caller's material list.
void add_wheel_parts(MeshRenderer& r, Vec3 at, float radius, int tyre_slot, int hub_slot) {
  const Quat axle = glm::angleAxis(glm::radians(90.0f), Vec3(0, 0, 1));
  r.add_part(MeshShape::Cylinder, at, {radius * 2.0f, 0.26f, radius * 2.0f}, axle, tyre_slot);
  r.add_part(MeshShape::Cylinder, at, {radius * 1.1f, 0.28f, radius * 1.1f}, axle, hub_slot);
}

}  // namespace piece_parts

void add_car_body(GameObject& o, std::string_view style, Vec4 color, Paint& paint, bool wheels) {
  const CarSetup& c = setup_of_style(style);
  // Visual cars stand on their origin; playable ones ride on their centre of mass (see build_player_car).
  const float lift = o.get_component<VehicleController>() ? 0.0f : ride_height(c);
  const Vec3 h = c.half_extents;
  const Vec3 b = c.body_center + Vec3(0.0f, lift, 0.0f);
  const float bottom = b.y - h.y, top = b.y + h.y, len = h.z * 2.0f, wid = h.x * 2.0f;

  auto& r = add_model_renderer(o);
  enum Slot { kBody, kGlass, kTyre, kChrome, kHead, kTail, kTrim, kStripe };
  const Vec4 dark = Vec4(Vec3(color) * 0.55f, 1.0f);
  r.materials = {paint.of(color), paint.glass,     paint.tyre,     paint.chrome,
                 paint.head_lamp, paint.tail_lamp, paint.of(dark), paint.red};

  const float low_top = bottom + (top - bottom) * (style == "sports" ? 0.5f : 0.56f);
  const float low_h = low_top - (bottom + 0.18f);
  auto box = [&](Vec3 at, Vec3 size, int slot) { r.add_part(MeshShape::Box, at, size, kNoTurn, slot); };
  box({0.0f, bottom + 0.18f + low_h * 0.5f, 0.0f}, {wid, low_h, len}, kBody);  // lower body
  box({0.0f, bottom + 0.2f, 0.0f}, {wid * 1.01f, 0.12f, len * 1.01f}, kTrim);  // sills and bumpers
  const float cab_h = top - low_top;

  // A cabin with its windows: the glass band a little proud of the cabin all round, under the roof.
  auto cabin = [&](float z, float w, float l, float h_share = 1.0f) {
    const float h = cab_h * h_share;
    box({0.0f, low_top + h * 0.5f, z}, {w, h, l}, kBody);
    box({0.0f, low_top + h * 0.45f, z}, {w + 0.04f, h * 0.5f, l + 0.04f}, kGlass);
  };
  if (style == "hatchback") {
    cabin(-len * 0.12f, wid * 0.9f, len * 0.62f);
  } else if (style == "pickup") {
    cabin(len * 0.1f, wid * 0.94f, len * 0.34f);
    for (float side : {-1.0f, 1.0f})  // the bed's walls
      box({side * wid * 0.46f, low_top + 0.2f, -len * 0.27f}, {0.08f, 0.4f, len * 0.44f}, kBody);
    box({0.0f, low_top + 0.2f, -len * 0.49f}, {wid, 0.4f, 0.08f}, kBody);
  } else if (style == "sports") {
    cabin(-len * 0.08f, wid * 0.82f, len * 0.4f);
    box({0.0f, low_top + 0.22f, -len * 0.47f}, {wid * 0.95f, 0.06f, 0.3f}, kTrim);  // spoiler
    for (float side : {-1.0f, 1.0f})
      box({side * wid * 0.35f, low_top + 0.1f, -len * 0.47f}, {0.06f, 0.2f, 0.1f}, kTrim);
    box({0.0f, low_top + 0.005f, len * 0.1f}, {0.3f, 0.01f, len * 0.78f}, kStripe);  // racing stripe
  } else if (style == "van") {
    cabin(-len * 0.08f, wid * 0.98f, len * 0.82f);
  } else if (style == "jeep") {
    cabin(-len * 0.1f, wid * 0.94f, len * 0.55f);
    box({0.0f, top + 0.04f, -len * 0.1f}, {wid * 0.8f, 0.06f, len * 0.45f}, kTrim);  // roof rack
    add_wheel_parts(r, {0.0f, b.y, -len * 0.52f}, 0.36f, kTyre, kChrome);            // spare wheel
  } else if (style == "ambulance") {
    cabin(len * 0.32f, wid * 0.95f, len * 0.3f, 0.7f);
    box({0.0f, low_top + cab_h * 0.5f, -len * 0.16f}, {wid, cab_h, len * 0.66f}, kBody);  // the box
    for (float side : {-1.0f, 1.0f})
      box({side * wid * 0.505f, low_top + cab_h * 0.45f, -len * 0.16f}, {0.02f, 0.25f, len * 0.6f}, kStripe);
    box({0.0f, top + 0.06f, len * 0.15f}, {wid * 0.6f, 0.12f, 0.3f}, kStripe);  // light bar
  } else {                                                                      // sedan
    cabin(-len * 0.04f, wid * 0.88f, len * 0.48f);
  }
  // Lamps: head lamps at the front corners, tail lamps at the back.
  for (float side : {-1.0f, 1.0f}) {
    box({side * wid * 0.33f, low_top - low_h * 0.3f, len * 0.5f}, {wid * 0.2f, 0.12f, 0.05f}, kHead);
    box({side * wid * 0.36f, low_top - low_h * 0.3f, -len * 0.5f}, {wid * 0.18f, 0.12f, 0.05f}, kTail);
  }
  if (lift > 0.0f && wheels)
    for (size_t i = 0; i < 4; ++i)
      add_wheel_parts(r, c.wheel_positions[i] + Vec3(0.0f, lift - c.suspension_rest, 0.0f), c.wheel_radius, kTyre,
                      kChrome);
}

PlayerCar build_player_car(Scene& s, GameObject& parent, const VehicleData& v, std::string name, Paint& paint) {
  const CarSetup& setup = car_preset(v.preset);
  PlayerCar out;
  GameObject& car = s.create(std::move(name), &parent);
  out.root = &car;
  car.set_tag("Player");
  auto& body = car.add_component<Rigidbody>();
  body.set_mass(setup.mass);
  body.set_drag(setup.linear_drag);
  body.set_angular_drag(setup.angular_drag);
  car.add_component<BoxCollider>(setup.half_extents * 2.0f, setup.body_center);
  auto& vc = car.add_component<VehicleController>(setup);
  // The seat belt is what lets the car move.
  vc.set_can_control(false);
  add_car_body(car, v.body, v.color, paint);

  const Vec3 h = setup.half_extents, b = setup.body_center;
  const float ground = -ride_height(setup);
  static constexpr const char* kWheelNames[4] = {"Wheel_FL", "Wheel_FR", "Wheel_RL", "Wheel_RR"};
  for (size_t i = 0; i < 4; ++i) {
    GameObject& w = make(s, car, kWheelNames[i], setup.wheel_positions[i] - Vec3(0.0f, setup.suspension_rest, 0.0f));
    auto& r = add_model_renderer(w);
    r.materials = {paint.tyre, paint.chrome};
    add_wheel_parts(r, Vec3(0.0f), setup.wheel_radius, 0, 1);
    vc.wheels[i] = w.handle();
  }

  // Boarding volume: the walking character inside it may enter; its first child is the door.
  GameObject& board = make(s, car, "RccVehicle", Vec3(0.0f, ground, 0.0f));
  board.set_layer(kBoardingLayer);
  add_volume(board, {h.x * 2.0f + 3.2f, 2.4f, h.z * 2.0f + 1.0f}, "RccVehicle");
  make(s, board, "Exit_Point", {-(h.x + 1.3f), 0.05f, 0.4f});

  // The driver, seated: legs forward, head under the roof.
  GameObject& driver = make(s, car, "DriverObj", {-h.x * 0.42f, ground - 0.3f, 0.1f});
  FigureLook look;
  look.scale = 0.88f;
  look.shirt = {0.85f, 0.85f, 0.82f, 1};
  GameObject& fig = build_figure(s, driver, look);
  for (const char* leg : {"Leg_L", "Leg_R"})
    if (GameObject* l = fig.find_child(leg)) l->set_local_rotation(euler_deg(-85.0f, 0.0f, 0.0f));
  for (const char* arm : {"Arm_L", "Arm_R"})
    if (GameObject* a = fig.find_child(arm)) a->set_local_rotation(euler_deg(-60.0f, 0.0f, 0.0f));
  auto& coll = car.add_component<Vehicle_collision>();
  coll.Vehicle_Health = v.Vehicle_Health;
  coll.DriverObj = driver;
  car.add_component<CarAudio>();
  car.add_component<ImpactFeedback>();

  const float lamp_y = b.y - h.y * 0.2f;
  for (float side : {-1.0f, 1.0f}) {
    GameObject& beam = make(s, car, side < 0 ? "HeadLight_L" : "HeadLight_R", {side * h.x * 0.65f, lamp_y, h.z + 0.1f});
    // Aimed at the road a few metres ahead, and bright: light that skims the ground gives little.
    beam.set_local_rotation(euler_deg(8.0f, 0.0f, 0.0f));
    auto& l = beam.add_component<Light>(LightType::Spot);
    l.color = {1.0f, 0.96f, 0.86f, 1};
    l.intensity = 5.0f;
    l.range = 50.0f;
    l.spot_angle = 60.0f;
    out.headlights.push_back(&beam);
  }

  GameObject& brake = make(s, car, "Brake_Lamps", Vec3(0.0f));
  auto& br = add_model_renderer(brake);
  br.materials = {paint.brake_lamp};
  for (float side : {-1.0f, 1.0f})
    br.add_part(MeshShape::Box, {side * h.x * 0.72f, lamp_y, -h.z - 0.04f}, {h.x * 0.38f, 0.14f, 0.05f});
  GameObject& glow = make(s, brake, "Brake_Glow", {0.0f, lamp_y, -h.z - 0.6f});
  auto& gl = glow.add_component<Light>(LightType::Point);
  gl.color = {1.0f, 0.1f, 0.05f, 1};
  gl.intensity = 1.2f;
  gl.range = 5.0f;
  out.brake_glow.push_back(&gl);
  brake.set_active(false);
  vc.brake_lamps.push_back(brake.handle());

  for (float side : {-1.0f, 1.0f}) {
    GameObject& ind = make(s, car, side < 0 ? "Indicator_L" : "Indicator_R", Vec3(0.0f));
    auto& ir = add_model_renderer(ind);
    ir.materials = {paint.amber_lamp};
    ir.add_part(MeshShape::Box, {side * (h.x + 0.01f), lamp_y, h.z * 0.8f}, {0.05f, 0.1f, 0.25f});
    ir.add_part(MeshShape::Box, {side * (h.x + 0.01f), lamp_y, -h.z * 0.8f}, {0.05f, 0.1f, 0.25f});
    ind.set_active(false);
    (side < 0 ? vc.indicator_left_lamps : vc.indicator_right_lamps).push_back(ind.handle());
  }

  car.set_active(false);
  return out;
}

// Builds under copy the same light as build_street_light, but as a loose rigid body. If copy
// belongs to no scene there is nowhere to create the pole, and nothing is built.
void build_falling_street_light(GameObject& copy, Paint& paint) {
  Scene* s = copy.scene();
  if (!s) return;
  // The pole's own body, its centre of mass half way up and leaning a little back from the road, so
  // it topples away from the car that hit it.
  const Quat lean = euler_deg(-12.0f, 0.0f, 0.0f);
  GameObject& pole = s->create("Falling_Pole", &copy);
  // The offset to the pole's middle is turned by the lean as well, which keeps the foot at the
  // copy's origin. The middle lands at about y 3.52 and z -0.75, behind the foot as seen from the
  // arm that reaches out along +z.
  pole.set_local_position(lean * Vec3(0.0f, 3.6f, 0.0f));
  pole.set_local_rotation(lean);
  auto& r = add_model_renderer(pole);
  r.materials = {paint.metal, paint.glow({1.0f, 0.9f, 0.7f, 1}, 0.6f)};
  r.add_part(MeshShape::Cylinder, Vec3(0.0f), {0.2f, 7.2f, 0.2f});
  // Parts are measured from the pole's middle here, so heights are those of the standing light
  // less 3.6: the arm at 7.1 becomes 3.5 and the lamp at 7.0 becomes 3.4. Change both builders
  // together, or the light changes shape when it falls.
  r.add_part(MeshShape::Box, {0.0f, 3.5f, 0.8f}, {0.12f, 0.12f, 1.7f});
  r.add_part(MeshShape::Box, {0.0f, 3.4f, 1.6f}, {0.4f, 0.16f, 0.7f}, kNoTurn, 1);
  auto& rb = pole.add_component<Rigidbody>();
  rb.set_mass(90.0f);
  pole.add_component<BoxCollider>(Vec3(0.25f, 7.2f, 0.25f));
}

// ================================================================================ people, animals

namespace piece_parts {

AnimKey body_key(float t, Vec3 pos, Quat rot) {
  AnimKey k;
  k.time = t;
  k.position = pos;
  k.rotation = rot;
  return k;
}

}  // namespace piece_parts

AnimClip figure_dance_clip() {
  AnimClip c;
  c.name = "dance";
  c.loop = true;
  // Only rotation is animated. The zero positions in the keys are filler, and the limbs stay at
  // the hinges where the figure was built.
  c.channels = kAnimRotation;
  constexpr float kBeat = 0.5f;
  std::vector<AnimKey> body, arm_l, arm_r, leg_l, leg_r;
  // Five keys half a second apart make a loop of 2 seconds. The sign s goes 1, -1, 1, -1, 1, so
  // the last pose equals the first and the loop closes without a jump.
  for (int i = 0; i <= 4; ++i) {
    const float t = float(i) * kBeat;
    const float s = (i % 2 == 0) ? 1.0f : -1.0f;
    body.push_back(body_key(t, Vec3(0.0f), euler_deg(0.0f, 15.0f * s, 6.0f * s)));
    // Both arms are raised and sway the same way: the left between -125 and -175 degrees, the
    // right between 175 and 125.
    arm_l.push_back(body_key(t, Vec3(0.0f), euler_deg(0.0f, 0.0f, -150.0f + 25.0f * s)));
    arm_r.push_back(body_key(t, Vec3(0.0f), euler_deg(0.0f, 0.0f, 150.0f + 25.0f * s)));
    // The legs take turns: max and min let only one of them through on each beat. With s at 1 the
    // left leg turns -18 degrees and the right stays at 0; with s at -1 it is the other way round.
    leg_l.push_back(body_key(t, Vec3(0.0f), euler_deg(-18.0f * std::max(s, 0.0f), 0.0f, 0.0f)));
    leg_r.push_back(body_key(t, Vec3(0.0f), euler_deg(18.0f * std::min(s, 0.0f), 0.0f, 0.0f)));
  }
  c.child_tracks.emplace_back("Body/Torso", body);
  c.child_tracks.emplace_back("Body/Arm_L", arm_l);
  c.child_tracks.emplace_back("Body/Arm_R", arm_r);
  c.child_tracks.emplace_back("Body/Leg_L", leg_l);
  c.child_tracks.emplace_back("Body/Leg_R", leg_r);
  return c;
}

AnimClip figure_death_clip() {
  AnimClip c;
  c.name = "death";
  c.channels = kAnimPosition | kAnimRotation;
  // Knocked backwards onto the road; the root of the figure stays where it was hit.
  c.child_tracks.emplace_back(
      "Body", std::vector<AnimKey>{body_key(0.0f, Vec3(0.0f), kNoTurn),
                                   body_key(0.25f, {0.0f, 0.2f, -0.3f}, euler_deg(-45.0f, 0.0f, 0.0f)),
                                   body_key(0.6f, {0.0f, 0.14f, -0.5f}, euler_deg(-88.0f, 0.0f, 8.0f))});
  c.child_tracks.emplace_back("Body/Arm_L",
                              std::vector<AnimKey>{body_key(0.0f, Vec3(0.0f), kNoTurn),
                                                   body_key(0.6f, Vec3(0.0f), euler_deg(0.0f, 0.0f, -70.0f))});
  c.child_tracks.emplace_back("Body/Arm_R",
                              std::vector<AnimKey>{body_key(0.0f, Vec3(0.0f), kNoTurn),
                                                   body_key(0.6f, Vec3(0.0f), euler_deg(0.0f, 0.0f, 70.0f))});
  // The clip moves the body as a whole; the arms keep their hinges and only turn.
  for (auto& [path, keys] : c.child_tracks) {
    if (path == "Body") continue;
    const Vec3 hinge = figure_hinge(std::string_view(path).substr(5));
    for (AnimKey& k : keys) k.position = hinge;
  }
  return c;
}

namespace piece_parts {

FigureLook look_for(uint32_t seed, std::optional<Vec4> shirt) {
  static const Vec4 kShirts[] = {{0.8f, 0.2f, 0.2f, 1},   {0.2f, 0.5f, 0.8f, 1}, {0.9f, 0.75f, 0.2f, 1},
                                 {0.3f, 0.65f, 0.35f, 1}, {0.6f, 0.3f, 0.7f, 1}, {0.95f, 0.95f, 0.95f, 1}};
  static const Vec4 kSkins[] = {
      {0.96f, 0.8f, 0.65f, 1}, {0.85f, 0.64f, 0.48f, 1}, {0.6f, 0.42f, 0.3f, 1}, {0.4f, 0.28f, 0.2f, 1}};
  static const Vec4 kHair[] = {
      {0.15f, 0.1f, 0.06f, 1}, {0.5f, 0.35f, 0.15f, 1}, {0.05f, 0.05f, 0.05f, 1}, {0.8f, 0.7f, 0.45f, 1}};
  FigureLook l;
  l.shirt = shirt ? *shirt : kShirts[seed % 6];
  l.skin = kSkins[(seed / 6) % 4];
  l.hair = kHair[(seed / 3) % 4];
  l.trousers = (seed % 2) ? Vec4(0.15f, 0.2f, 0.35f, 1) : Vec4(0.25f, 0.22f, 0.2f, 1);
  return l;
}

// Four legs, a body, a neck and antlers; "Deer_Body/Leg_.." swing when it runs.
GameObject& build_deer_body(Scene& s, GameObject& parent, Paint& paint) {
  GameObject& body = make(s, parent, "Deer_Body", Vec3(0.0f));
  auto& r = add_model_renderer(body);
  const auto fur = paint.of({0.6f, 0.4f, 0.22f, 1}), belly = paint.of({0.85f, 0.75f, 0.6f, 1}),
             horn = paint.of({0.45f, 0.35f, 0.25f, 1});
  r.materials = {fur, belly, horn};
  r.add_part(MeshShape::Box, {0.0f, 1.05f, 0.0f}, {0.42f, 0.45f, 1.25f});
  r.add_part(MeshShape::Box, {0.0f, 0.86f, 0.0f}, {0.36f, 0.1f, 1.0f}, kNoTurn, 1);
  r.add_part(MeshShape::Box, {0.0f, 1.38f, 0.62f}, {0.2f, 0.55f, 0.22f}, euler_deg(-30.0f, 0.0f, 0.0f));
  r.add_part(MeshShape::Box, {0.0f, 1.62f, 0.82f}, {0.2f, 0.2f, 0.4f});
  for (float side : {-1.0f, 1.0f}) {
    r.add_part(MeshShape::Box, {side * 0.12f, 1.9f, 0.75f}, {0.04f, 0.4f, 0.04f}, euler_deg(0.0f, 0.0f, side * 25.0f),
               2);
    r.add_part(MeshShape::Box, {side * 0.2f, 2.02f, 0.82f}, {0.04f, 0.2f, 0.04f}, euler_deg(30.0f, 0.0f, side * 40.0f),
               2);
  }
  r.add_part(MeshShape::Box, {0.0f, 1.18f, -0.66f}, {0.1f, 0.16f, 0.08f}, kNoTurn, 1);  // tail
  const std::pair<const char*, Vec3> legs[] = {{"Leg_FL", {-0.14f, 0.86f, 0.5f}},
                                               {"Leg_FR", {0.14f, 0.86f, 0.5f}},
                                               {"Leg_RL", {-0.14f, 0.86f, -0.5f}},
                                               {"Leg_RR", {0.14f, 0.86f, -0.5f}}};
  for (const auto& [name, at] : legs) {
    GameObject& leg = make(s, body, name, at);
    auto& lr = add_model_renderer(leg);
    lr.materials = {fur};
    lr.add_part(MeshShape::Box, {0.0f, -0.43f, 0.0f}, {0.08f, 0.86f, 0.09f});
  }
  return body;
}

AnimClip deer_run_clip() {
  AnimClip c;
  c.name = "run";
  c.loop = true;
  c.channels = kAnimRotation;
  constexpr float kPeriod = 0.5f;
  const std::pair<const char*, float> legs[] = {
      {"Deer_Body/Leg_FL", 0.0f}, {"Deer_Body/Leg_FR", 0.15f}, {"Deer_Body/Leg_RL", 0.5f}, {"Deer_Body/Leg_RR", 0.65f}};
  for (const auto& [path, phase] : legs) {
    std::vector<AnimKey> keys;
    for (int i = 0; i <= 8; ++i) {
      const float f = float(i) / 8.0f;
      keys.push_back(
          body_key(f * kPeriod, Vec3(0.0f), euler_deg(35.0f * std::sin(6.2831853f * (f + phase)), 0.0f, 0.0f)));
    }
    c.child_tracks.emplace_back(path, std::move(keys));
  }
  return c;
}

AnimClip deer_death_clip() {
  AnimClip c;
  c.name = "death";
  c.channels = kAnimPosition | kAnimRotation;
  c.child_tracks.emplace_back("Deer_Body",
                              std::vector<AnimKey>{body_key(0.0f, Vec3(0.0f), kNoTurn),
                                                   body_key(0.5f, {0.0f, -0.6f, 0.0f}, euler_deg(0.0f, 0.0f, 85.0f))});
  return c;
}

// A spin about the vertical axis of a named child, for coins and pick-ups.
AnimClip spin_clip(const char* child, Vec3 at, float seconds) {
  AnimClip c;
  c.name = "spin";
  c.loop = true;
  c.channels = kAnimRotation;
  std::vector<AnimKey> keys;
  // Quarter turns are needed because a blend between two rotations takes the short way: a single
  // step from 0 to 360 degrees would not move at all. At 1.6 seconds each quarter lasts 0.4.
  // Callers pass the child's own local position as at.
  for (int i = 0; i <= 4; ++i) keys.push_back(body_key(seconds * float(i) / 4.0f, at, yaw_rot(90.0f * float(i))));
  c.child_tracks.emplace_back(child, std::move(keys));
  return c;
}

}  // namespace piece_parts

// ================================================================================ the piece switch

void build_piece(LevelContext& ctx, GameObject& parent, const Piece& p) {
  switch (p.kind) {
    case PieceKind::Ground: build_ground(ctx, parent, p); break;
    case PieceKind::Road: build_road(ctx, parent, p); break;
    case PieceKind::Junction: build_junction(ctx, parent, p); break;
    case PieceKind::Zebra: build_zebra(ctx, parent, p); break;
    case PieceKind::Building: build_building(ctx, parent, p); break;
    case PieceKind::Buildings: build_buildings(ctx, parent, p); break;
    case PieceKind::Trees: build_trees(ctx, parent, p); break;
    case PieceKind::Tree: build_tree(ctx, parent, p); break;
    case PieceKind::Fence: build_fence(ctx, parent, p); break;
    case PieceKind::Prop: build_prop(ctx, parent, p); break;
    case PieceKind::ParkedCar: build_parked_car(ctx, parent, p); break;
    case PieceKind::Coins: build_coins(ctx, parent, p); break;
    case PieceKind::Finish: build_finish(ctx, parent, p); break;
    case PieceKind::Bay: build_bay(ctx, parent, p); break;
    case PieceKind::BayLines: build_bay_lines(ctx, parent, p); break;
    case PieceKind::Speed: build_speed(ctx, parent, p); break;
    case PieceKind::Fuel: build_fuel(ctx, parent, p); break;
    case PieceKind::Police: build_police(ctx, parent, p); break;
    case PieceKind::ElectricBox: build_electric_box(ctx, parent, p); break;
    case PieceKind::StreetLight: build_street_light(ctx, parent, p); break;
    case PieceKind::Traffic: build_traffic(ctx, parent, p); break;
    case PieceKind::TrafficPace: build_traffic_pace(ctx, parent, p); break;
    case PieceKind::Pedestrian: build_pedestrian(ctx, parent, p); break;
    case PieceKind::Deer: build_deer(ctx, parent, p); break;
    case PieceKind::Indicator: build_indicator(ctx, parent, p); break;
    case PieceKind::WalkThrough: build_walkthrough(ctx, parent, p); break;
    case PieceKind::TrafficLight: build_traffic_light(ctx, parent, p); break;
    case PieceKind::Railway: build_railway(ctx, parent, p); break;
    case PieceKind::Checkpoint: build_checkpoint(ctx, parent, p); break;
    case PieceKind::Trailer: build_trailer(ctx, parent, p); break;
    case PieceKind::Health: build_health(ctx, parent, p); break;
    case PieceKind::Sign: build_sign(ctx, parent, p); break;
    case PieceKind::TrafficCamera: build_traffic_camera(ctx, parent, p); break;
    default: build_dressing_piece(ctx, parent, p); break;
  }
}

}  // namespace ks
