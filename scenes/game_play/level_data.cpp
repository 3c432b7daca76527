#include "scenes/game_play/level_data.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/assets.h"
#include "engine/file_read.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "game/saved_state/level_blocks.h"
#include "scenes/json_fields.h"

namespace ks {

namespace {

using nlohmann::json;

constexpr std::array<std::pair<PieceKind, std::string_view>, 41> kKindNames{{
    {PieceKind::Ground, "ground"},
    {PieceKind::Road, "road"},
    {PieceKind::Junction, "junction"},
    {PieceKind::Zebra, "zebra"},
    {PieceKind::Building, "building"},
    {PieceKind::Buildings, "buildings"},
    {PieceKind::Trees, "trees"},
    {PieceKind::Tree, "tree"},
    {PieceKind::Fence, "fence"},
    {PieceKind::Prop, "prop"},
    {PieceKind::ParkedCar, "parked_car"},
    {PieceKind::Coins, "coins"},
    {PieceKind::Finish, "finish"},
    {PieceKind::Bay, "bay"},
    {PieceKind::BayLines, "bay_lines"},
    {PieceKind::Speed, "speed"},
    {PieceKind::Fuel, "fuel"},
    {PieceKind::Police, "police"},
    {PieceKind::ElectricBox, "electric_box"},
    {PieceKind::StreetLight, "streetlight"},
    {PieceKind::Traffic, "traffic"},
    {PieceKind::TrafficPace, "traffic_pace"},
    {PieceKind::Pedestrian, "pedestrian"},
    {PieceKind::Deer, "deer"},
    {PieceKind::Indicator, "indicator"},
    {PieceKind::WalkThrough, "walkthrough"},
    {PieceKind::TrafficLight, "traffic_light"},
    {PieceKind::Railway, "railway"},
    {PieceKind::Checkpoint, "checkpoint"},
    {PieceKind::Trailer, "trailer"},
    {PieceKind::Health, "health"},
    {PieceKind::Sign, "sign"},
    {PieceKind::TrafficCamera, "traffic_camera"},
    {PieceKind::Water, "water"},
    {PieceKind::Billboard, "billboard"},
    {PieceKind::Chevrons, "chevrons"},
    {PieceKind::WaypointTraffic, "waypoint_traffic"},
    {PieceKind::Marker, "marker"},
    {PieceKind::Wildlife, "wildlife"},
    {PieceKind::Helicopter, "helicopter"},
    {PieceKind::CutsceneCar, "cutscene_car"},
}};

// What a level may hold. Far beyond anything the game ships (levels span a few hundred metres and
// a few dozen pieces), and well short of what stalls a level start or exhausts memory: every count,
// size, position and duration is checked against these, and every number must be finite as a float.
constexpr float kMaxCoord = 10000.0f;    // m from the origin, any coordinate
constexpr float kMaxLine = 5000.0f;      // m, a piece laid from "from" to "to", a railway
constexpr float kMaxGround = 10000.0f;   // m, a side of a ground plane
constexpr float kMaxSize = 200.0f;       // m, sizes, widths and heights of everything else
constexpr float kMinSpacing = 1.0f;      // m between trees
constexpr float kMaxSeconds = 3600.0f;   // durations, countdowns, periods
constexpr float kMaxSpeed = 100.0f;      // m/s
constexpr float kMaxYaw = 3600.0f;       // degrees
constexpr float kMaxOffset = 100000.0f;  // m along a path or track
constexpr int kMaxCount = 500;           // coins or bays in one piece
constexpr int kMaxCoinsPerLevel = 2000;
constexpr size_t kMaxPieces = 5000;  // in one list of a level
constexpr size_t kMaxPathPoints = 1000;
constexpr size_t kMaxKeys = 1000;  // camera keys or signals of a cutscene
constexpr size_t kMaxLevels = 100;
constexpr size_t kMaxGarage = 100;
constexpr int kMaxPoints = 1000000;
constexpr int kMaxWarnings = 1000;
constexpr int kMaxHealth = 1000;
constexpr int kSafeHealth = 3;

using json_fields::fail;
using json_fields::json_kind;

// A JSON object of the level file being read, with the file's numbers and their limits.
class Obj : public json_fields::Fields {
 public:
  using Fields::Fields;

  int as_int(const json& v, std::string_view key) const {
    if (!v.is_number_integer()) fail(source(), at(key), fmt::format("expected an integer, found {}", json_kind(v)));
    const auto n = v.get<int64_t>();
    if (n < INT32_MIN || n > INT32_MAX) fail(source(), at(key), "integer out of range");
    return int(n);
  }
  float as_num(const json& v, std::string_view key) const {
    if (!v.is_number()) fail(source(), at(key), fmt::format("expected a number, found {}", json_kind(v)));
    const double d = v.get<double>();
    // 1e39 is finite as a double and infinite as the float the game keeps.
    if (!std::isfinite(d) || !std::isfinite(float(d))) fail(source(), at(key), "expected a finite number");
    return float(d);
  }
  float within(std::string_view key, float v, float lo, float hi) const {
    if (!(v >= lo && v <= hi)) fail(source(), at(key), fmt::format("{} is out of range ({} to {})", v, lo, hi));
    return v;
  }
  int within(std::string_view key, int v, int lo, int hi) const {
    if (v < lo || v > hi) fail(source(), at(key), fmt::format("{} is out of range ({} to {})", v, lo, hi));
    return v;
  }
  // Numbers of a list, with the allowed lengths.
  std::vector<float> as_nums(const json& v, std::string_view key, size_t min_n, size_t max_n) const {
    const std::string what =
        min_n == max_n ? fmt::format("{} numbers", min_n) : fmt::format("{} to {} numbers", min_n, max_n);
    if (!v.is_array() || v.size() < min_n || v.size() > max_n)
      fail(source(), at(key), fmt::format("expected a list of {}", what));
    std::vector<float> out;
    for (size_t i = 0; i < v.size(); ++i) {
      const std::string item = fmt::format("{}[{}]", at(key), i);
      if (!v[i].is_number()) fail(source(), item, fmt::format("expected a number, found {}", json_kind(v[i])));
      const double d = v[i].get<double>();
      if (!(std::fabs(d) <= double(kMaxCoord)))
        fail(source(), item, fmt::format("expected a finite number within {} of 0", kMaxCoord));
      out.push_back(float(d));
    }
    return out;
  }

  int req_int(std::string_view key) { return as_int(req(key), key); }
  float req_num(std::string_view key) { return as_num(req(key), key); }
  int opt_int(std::string_view key, int fallback) {
    const json* v = opt(key);
    return v ? as_int(*v, key) : fallback;
  }
  float opt_num(std::string_view key, float fallback) {
    const json* v = opt(key);
    return v ? as_num(*v, key) : fallback;
  }
  float positive(std::string_view key, float v, float max = kMaxSize) const {
    if (!(v > 0.0f)) fail(source(), at(key), "expected a number above 0");
    if (v > max) fail(source(), at(key), fmt::format("{} is larger than {}", v, max));
    return v;
  }
  float yaw(std::string_view key) { return within(key, opt_num(key, 0.0f), -kMaxYaw, kMaxYaw); }

  /// [x, z] on the ground or [x, y, z].
  Vec3 req_pos(std::string_view key) { return pos_of(req(key), key); }
  Vec3 pos_of(const json& v, std::string_view key) const {
    const auto n = as_nums(v, key, 2, 3);
    return n.size() == 2 ? Vec3(n[0], 0.0f, n[1]) : Vec3(n[0], n[1], n[2]);
  }
  Vec2 req_xz(std::string_view key) {
    const auto n = as_nums(req(key), key, 2, 2);
    return {n[0], n[1]};
  }
  /// "#rrggbb" or [r, g, b] / [r, g, b, a] from 0 to 1.
  std::optional<Vec4> opt_color(std::string_view key) {
    const json* v = opt(key);
    if (!v) return std::nullopt;
    if (v->is_string()) {
      const std::string s = v->get<std::string>();
      unsigned r = 0, g = 0, b = 0;
      // sscanf's %x takes a sign and spaces: "#-1-1-1" would read as three huge components.
      const bool hex = s.size() == 7 && s[0] == '#' && std::all_of(s.begin() + 1, s.end(), [](char ch) {
                         return std::isxdigit(static_cast<unsigned char>(ch)) != 0;
                       });
      if (!hex || std::sscanf(s.c_str() + 1, "%2x%2x%2x", &r, &g, &b) != 3)
        fail(source(), at(key), "expected a colour as \"#rrggbb\"");
      return Vec4(float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, 1.0f);
    }
    const auto n = as_nums(*v, key, 3, 4);
    for (float c : n)
      if (c < 0.0f || c > 1.0f) fail(source(), at(key), "colour components go from 0 to 1");
    return Vec4(n[0], n[1], n[2], n.size() == 4 ? n[3] : 1.0f);
  }
};

Placement read_placement(Obj& parent, std::string_view key) {
  Obj o(parent.source(), parent.req(key), parent.at(key));
  Placement p;
  p.pos = o.req_pos("pos");
  p.yaw = o.yaw("yaw");
  o.finish("a placement");
  return p;
}

std::vector<Vec2> read_path(Obj& o, std::string_view key) {
  const json& v = o.req(key);
  if (!v.is_array() || v.size() < 2) fail(o.source(), o.at(key), "expected a list of at least 2 points [x, z]");
  if (v.size() > kMaxPathPoints)
    fail(o.source(), o.at(key), fmt::format("{} points; at most {}", v.size(), kMaxPathPoints));
  std::vector<Vec2> out;
  for (size_t i = 0; i < v.size(); ++i) {
    const auto n = o.as_nums(v[i], fmt::format("{}[{}]", key, i), 2, 2);
    out.emplace_back(n[0], n[1]);
  }
  return out;
}

Vec3 read_size(Obj& o, std::string_view key, size_t n, float max = kMaxSize) {
  const auto v = o.as_nums(o.req(key), key, n, n);
  for (float x : v)
    if (!(x > 0.0f)) fail(o.source(), o.at(key), "sizes must be above 0");
  for (float x : v)
    if (x > max) fail(o.source(), o.at(key), fmt::format("sizes may be at most {}", max));
  return n == 2 ? Vec3(v[0], 0.0f, v[1]) : Vec3(v[0], v[1], v[2]);
}

void read_pos_yaw(Obj& o, Piece& p) {
  p.pos = o.req_pos("pos");
  p.yaw = o.yaw("yaw");
}

void read_from_to(Obj& o, Piece& p) {
  p.from = o.req_xz("from");
  p.to = o.req_xz("to");
  const float length = glm::length(p.to - p.from);
  if (length < 0.5f) fail(o.source(), o.at("to"), "must lie at least 0.5 m from \"from\"");
  if (length > kMaxLine) fail(o.source(), o.at("to"), fmt::format("must lie at most {} m from \"from\"", kMaxLine));
}

constexpr std::array<std::string_view, 7> kCarStyles{"hatchback", "sedan", "pickup",   "sports",
                                                     "van",       "jeep",  "ambulance"};

Piece read_piece(std::string_view source, const json& j, const std::string& where) {
  Obj o(source, j, where);
  Piece p;
  const std::string kind = o.req_str("kind");
  auto found = std::find_if(kKindNames.begin(), kKindNames.end(), [&](const auto& k) { return k.second == kind; });
  if (found == kKindNames.end()) fail(source, o.at("kind"), fmt::format("unknown piece kind \"{}\"", kind));
  p.kind = found->first;
  p.name = o.opt_str("name");
  const std::string what = fmt::format("a piece of kind \"{}\"", kind);

  switch (p.kind) {
    case PieceKind::Ground:
      p.pos = o.req_pos("pos");
      p.size = read_size(o, "size", 2, kMaxGround);
      p.surface = o.one_of("surface", o.opt_str("surface", "grass"), {"grass", "asphalt", "concrete", "dirt"});
      break;
    case PieceKind::Road:
      read_from_to(o, p);
      p.width = o.positive("width", o.opt_num("width", 8.0f));
      p.lines = o.one_of("lines", o.opt_str("lines", "dashed"), {"dashed", "solid", "double", "none"});
      p.kerbs = o.opt_bool("kerbs", true);
      break;
    case PieceKind::Junction:
      p.pos = o.req_pos("pos");
      p.width = o.positive("width", o.opt_num("width", 8.0f));
      break;
    case PieceKind::Zebra:
    case PieceKind::Speed:
    case PieceKind::Indicator:
    case PieceKind::WalkThrough:
    case PieceKind::Checkpoint:
      read_pos_yaw(o, p);
      p.width = o.positive("width", o.opt_num("width", 8.0f));
      break;
    case PieceKind::Building:
      read_pos_yaw(o, p);
      p.size = read_size(o, "size", 3);
      p.color = o.opt_color("color");
      p.style =
          o.one_of("style", o.opt_str("style", "house"), {"house", "shop", "tower", "hospital", "garage", "station"});
      break;
    case PieceKind::Buildings:
      read_from_to(o, p);
      p.style = o.one_of("facing", o.req_str("facing"), {"left", "right"});
      p.height = o.positive("height", o.opt_num("height", 18.0f));
      p.seed = uint32_t(o.opt_int("seed", 1));
      break;
    case PieceKind::Trees:
      read_from_to(o, p);
      p.spacing = o.within("spacing", o.opt_num("spacing", 12.0f), kMinSpacing, kMaxLine);
      p.seed = uint32_t(o.opt_int("seed", 1));
      break;
    case PieceKind::Tree:
      p.pos = o.req_pos("pos");
      p.height = o.positive("height", o.opt_num("height", 6.0f));
      break;
    case PieceKind::Fence:
      read_from_to(o, p);
      p.height = o.positive("height", o.opt_num("height", 1.2f));
      p.color = o.opt_color("color");
      break;
    case PieceKind::Prop:
      read_pos_yaw(o, p);
      p.style = o.one_of("style", o.req_str("style"), {"cone", "barrier", "barrel", "block", "crate", "wall"});
      p.tag = o.one_of("tag", o.opt_str("tag"), {"", "hit", "Failed"});
      p.props_hit = o.opt_bool("props_hit", false);
      p.length = o.positive("length", o.opt_num("length", 3.0f));
      break;
    case PieceKind::ParkedCar:
      read_pos_yaw(o, p);
      p.color = o.opt_color("color");
      p.style = o.one_of("style", o.opt_str("style", "sedan"), kCarStyles);
      p.tag = o.one_of("tag", o.opt_str("tag"), {"", "hit", "Failed"});
      break;
    case PieceKind::Coins:
      read_from_to(o, p);
      p.count = o.req_int("count");
      if (p.count < 1) fail(source, o.at("count"), "expected at least 1");
      o.within("count", p.count, 1, kMaxCount);
      break;
    case PieceKind::Finish:
      read_pos_yaw(o, p);
      p.width = o.positive("width", o.opt_num("width", 8.0f));
      p.celebration = o.opt_bool("celebration", false);
      break;
    case PieceKind::Bay:
      read_pos_yaw(o, p);
      p.size = o.has("size") ? read_size(o, "size", 2) : Vec3(3.4f, 0.0f, 6.0f);
      p.heading = o.one_of("heading", o.opt_str("heading", "in"), {"in", "out", "either"});
      p.style = o.one_of("style", o.opt_str("style", "end"), {"end", "parallel"});
      break;
    case PieceKind::BayLines:
      read_pos_yaw(o, p);
      p.count = o.req_int("count");
      if (p.count < 1) fail(source, o.at("count"), "expected at least 1");
      o.within("count", p.count, 1, kMaxCount);
      p.size = o.has("size") ? read_size(o, "size", 2) : Vec3(3.4f, 0.0f, 6.0f);
      break;
    case PieceKind::Fuel:
    case PieceKind::Police:
    case PieceKind::ElectricBox:
    case PieceKind::StreetLight: read_pos_yaw(o, p); break;
    case PieceKind::Traffic:
      p.path = read_path(o, "path");
      p.closed = o.opt_bool("closed", true);
      p.speed = o.within("speed", o.opt_num("speed", 8.0f), -kMaxSpeed, kMaxSpeed);
      p.offset = o.within("offset", o.opt_num("offset", 0.0f), -kMaxOffset, kMaxOffset);
      p.color = o.opt_color("color");
      p.style = o.one_of("style", o.opt_str("style", "sedan"), kCarStyles);
      break;
    case PieceKind::TrafficPace:
      if (p.name.empty()) fail(source, o.at("name"), "missing (cutscene signals find the pace by its name)");
      break;
    case PieceKind::Pedestrian:
      read_from_to(o, p);
      p.period = o.positive("period", o.opt_num("period", 8.0f), kMaxSeconds);
      p.color = o.opt_color("color");
      break;
    case PieceKind::Deer:
      read_pos_yaw(o, p);
      p.width = o.positive("width", o.opt_num("width", 8.0f));
      p.path = read_path(o, "path");
      p.closed = o.opt_bool("closed", true);
      p.speed = o.positive("speed", o.opt_num("speed", 6.0f), kMaxSpeed);
      break;
    case PieceKind::TrafficLight:
      read_pos_yaw(o, p);
      p.width = o.positive("width", o.opt_num("width", 8.0f));
      p.red_text = o.req_str("Redtxt");
      p.green_text = o.req_str("Greentxt");
      break;
    case PieceKind::Railway:
      read_pos_yaw(o, p);
      p.length = o.positive("length", o.opt_num("length", 400.0f), kMaxLine);
      p.speed = o.positive("speed", o.opt_num("speed", 18.0f), kMaxSpeed);
      p.offset = o.within("offset", o.opt_num("offset", 0.0f), -kMaxOffset, kMaxOffset);
      p.gate_set_piece = o.opt_bool("Train_GatesLvl3", false);
      break;
    case PieceKind::Trailer:
      read_pos_yaw(o, p);
      p.drop = read_placement(o, "drop");
      break;
    case PieceKind::Health: p.pos = o.req_pos("pos"); break;
    case PieceKind::Sign:
      read_pos_yaw(o, p);
      p.style = o.one_of(
          "style", o.req_str("style"),
          {"stop", "speed", "left", "parking", "deer", "hospital", "signal", "walk", "rail", "fuel", "police"});
      break;
    case PieceKind::TrafficCamera:
      p.pos = o.req_pos("pos");
      p.look = o.req_pos("look");
      break;
    case PieceKind::Water:
      read_pos_yaw(o, p);
      p.size = read_size(o, "size", 2, kMaxGround);  // a river or a canal runs the length of a level
      break;
    case PieceKind::Billboard:
      read_pos_yaw(o, p);
      p.style = o.one_of("style", o.opt_str("style", "poster"), {"poster", "ticker"});
      p.size = o.has("size") ? read_size(o, "size", 2) : Vec3(6.0f, 0.0f, 3.0f);
      p.color = o.opt_color("color");
      break;
    case PieceKind::Chevrons:
      read_from_to(o, p);
      p.color = o.opt_color("color");
      break;
    case PieceKind::WaypointTraffic:
    case PieceKind::CutsceneCar:
      p.path = read_path(o, "path");
      p.speed = o.positive("speed", o.opt_num("speed", 8.0f));
      p.color = o.opt_color("color");
      p.style = o.one_of("style", o.opt_str("style", "sedan"), kCarStyles);
      break;
    case PieceKind::Marker:
      p.pos = o.req_pos("pos");
      p.height = o.positive("height", o.opt_num("height", 6.0f));
      p.color = o.opt_color("color");
      break;
    case PieceKind::Wildlife:
      p.path = read_path(o, "path");
      p.speed = o.positive("speed", o.opt_num("speed", 1.6f));
      break;
    case PieceKind::Helicopter:
      p.pos = o.req_pos("pos");
      p.look = o.has("offset") ? o.req_pos("offset") : Vec3(0.0f, 14.0f, -22.0f);
      p.speed = o.positive("speed", o.opt_num("speed", 40.0f));
      break;
  }
  o.finish(what);
  return p;
}

std::vector<Piece> read_pieces(std::string_view source, Obj& level, std::string_view key, bool required) {
  const json* v = required ? &level.req(key) : level.opt(key);
  std::vector<Piece> out;
  if (!v) return out;
  if (!v->is_array()) fail(source, level.at(key), fmt::format("expected a list of pieces, found {}", json_kind(*v)));
  if (v->size() > kMaxPieces) fail(source, level.at(key), fmt::format("{} pieces; at most {}", v->size(), kMaxPieces));
  for (size_t i = 0; i < v->size(); ++i)
    out.push_back(read_piece(source, (*v)[i], fmt::format("{}[{}]", level.at(key), i)));
  return out;
}

CutsceneData read_cutscene(Obj& level) {
  Obj o(level.source(), level.req("cutscene"), level.at("cutscene"));
  CutsceneData c;
  c.duration = o.positive("duration", o.req_num("duration"), kMaxSeconds);
  const json& keys = o.req("keys");
  if (!keys.is_array() || keys.size() < 2 || keys.size() > kMaxKeys)
    fail(o.source(), o.at("keys"), fmt::format("expected a list of 2 to {} camera keys", kMaxKeys));
  float last = -1.0f;
  for (size_t i = 0; i < keys.size(); ++i) {
    Obj k(o.source(), keys[i], fmt::format("{}[{}]", o.at("keys"), i));
    CutsceneKey key;
    key.t = k.req_num("t");
    if (key.t < 0.0f || key.t > c.duration) fail(o.source(), k.at("t"), "must lie between 0 and the duration");
    if (key.t <= last) fail(o.source(), k.at("t"), "keys must come in time order");
    last = key.t;
    key.pos = k.req_pos("pos");
    key.look = k.req_pos("look");
    k.finish("a camera key");
    c.keys.push_back(key);
  }
  if (const json* sig = o.opt("signals")) {
    if (!sig->is_array() || sig->size() > kMaxKeys)
      fail(o.source(), o.at("signals"), fmt::format("expected a list of at most {} signals", kMaxKeys));
    for (size_t i = 0; i < sig->size(); ++i) {
      Obj s(o.source(), (*sig)[i], fmt::format("{}[{}]", o.at("signals"), i));
      CutsceneSignal cs;
      cs.t = s.req_num("t");
      if (cs.t < 0.0f || cs.t > c.duration) fail(o.source(), s.at("t"), "must lie between 0 and the duration");
      cs.target = s.req_str("target");
      cs.op = s.req_str("op");
      s.finish("a cutscene signal");
      c.signals.push_back(std::move(cs));
    }
  }
  o.finish("a cutscene");
  return c;
}

LevelData read_level(std::string_view source, const json& j, int number) {
  Obj o(source, j, fmt::format("levels[{}]", number));
  LevelData l;
  if (j.empty()) return l;  // an unused level number
  if (!level_blocks::exists(number))
    fail(source, fmt::format("levels[{}]", number),
         fmt::format("no menu offers level {} (the levels are {})", number, level_blocks::blocks_text()));
  const std::string kind = o.one_of("kind", o.req_str("kind"), {"driving", "parking"});
  l.kind = kind == "parking" ? LevelKind::Parking : LevelKind::Driving;
  l.name = o.opt_str("name");
  l.Total_Points = o.req_int("Total_Points");
  if (l.Total_Points < 0) fail(source, o.at("Total_Points"), "expected 0 or more");
  o.within("Total_Points", l.Total_Points, 0, kMaxPoints);
  l.WarningNum = o.req_int("WarningNum");
  if (l.WarningNum < 1) fail(source, o.at("WarningNum"), "expected at least 1");
  o.within("WarningNum", l.WarningNum, 1, kMaxWarnings);
  l.Starting_point = read_placement(o, "Starting_point");
  l.TPSStarting_point = read_placement(o, "TPSStarting_point");
  if (o.has("cutscene")) {
    l.cutscene = read_cutscene(o);
  } else if (l.kind == LevelKind::Driving && level_blocks::opens_with_cutscene(number)) {
    fail(source, o.at("cutscene"), "missing (driving levels 0-9 and 29-39 open with a cutscene)");
  }
  if (o.has("Timer")) {
    Obj t(source, o.req("Timer"), o.at("Timer"));
    l.timer = t.positive("totalTimeSec", t.req_num("totalTimeSec"), kMaxSeconds);
    t.finish("a countdown");
  }
  l.pieces = read_pieces(source, o, "pieces", true);
  l.after_cutscene = read_pieces(source, o, "LevelObAfterCutScne", false);
  l.dressing = read_pieces(source, o, "dressing", false);
  o.finish("a level");
  int coins = 0;
  for (const auto* list : {&l.pieces, &l.after_cutscene})
    for (const Piece& p : *list)
      if (p.kind == PieceKind::Coins) coins += p.count;
  if (coins > kMaxCoinsPerLevel)
    fail(source, o.at("pieces"), fmt::format("{} coins in the level; at most {}", coins, kMaxCoinsPerLevel));
  if (l.pieces.empty() && l.after_cutscene.empty())
    log_warning("{}: {}: the level has no pieces: it plays on an empty floor", source, o.at("pieces"));
  return l;
}

VehicleData read_vehicle(std::string_view source, const json& j, const std::string& where) {
  Obj o(source, j, where);
  VehicleData v;
  v.name = o.req_str("name");
  const std::string preset = o.req_str("preset");
  const auto p = car_preset_from_name(preset);
  if (!p) fail(source, o.at("preset"), fmt::format("unknown car preset \"{}\"", preset));
  v.preset = *p;
  v.body = o.one_of("body", o.opt_str("body", preset), kCarStyles);
  const auto c = o.opt_color("color");
  if (!c) fail(source, o.at("color"), "missing");
  v.color = *c;
  v.Vehicle_Health = o.req_int("Vehicle_Health");
  if (v.Vehicle_Health <= 0) {
    // At 0 or below the first hit would count down past 0 and never fail the level.
    log_warning("{}: {}: {} is not a health a level can count down; using {}", source, o.at("Vehicle_Health"),
                v.Vehicle_Health, kSafeHealth);
    v.Vehicle_Health = kSafeHealth;
  }
  o.within("Vehicle_Health", v.Vehicle_Health, 1, kMaxHealth);
  o.finish("a vehicle");
  return v;
}

}  // namespace

// The returned view points at a string literal and stays valid for the whole run. A value not in
// the table gives "?" instead of failing, which suits its use in messages.
std::string_view piece_kind_name(PieceKind k) {
  for (const auto& [kind, name] : kKindNames)
    if (kind == k) return name;
  return "?";
}

ClassicLevels parse_classic_levels(std::string_view text, std::string_view source) {
  const json doc = json_fields::parse_document(text, source);
  Obj top(source, doc, "");
  ClassicLevels out;
  const json& garage = top.req("Vehicles_GP");
  if (!garage.is_array() || garage.empty() || garage.size() > kMaxGarage)
    fail(source, "Vehicles_GP", fmt::format("expected a list of 1 to {} vehicles", kMaxGarage));
  for (size_t i = 0; i < garage.size(); ++i)
    out.garage.push_back(read_vehicle(source, garage[i], fmt::format("Vehicles_GP[{}]", i)));
  out.jeep = read_vehicle(source, top.req("Vehicle_Jeep_Lvl5"), "Vehicle_Jeep_Lvl5");
  out.ambulance = read_vehicle(source, top.req("Vehicle_Ambulance_Lvl9"), "Vehicle_Ambulance_Lvl9");
  const json& levels = top.req("levels");
  if (!levels.is_array())
    fail(source, "levels", fmt::format("expected a list indexed by level number, found {}", json_kind(levels)));
  if (levels.size() > kMaxLevels)
    fail(source, "levels", fmt::format("{} levels; at most {}", levels.size(), kMaxLevels));
  for (size_t i = 0; i < levels.size(); ++i) out.levels.push_back(read_level(source, levels[i], int(i)));
  top.finish("the level file");
  return out;
}

ClassicLevels load_classic_levels(const std::filesystem::path& file) {
  const std::string name = file.filename().string();
  std::string text;
  if (auto err = read_file_text(file, kMaxLevelFileBytes, text))
    throw SceneBuildError(fmt::format("{}: cannot be read ({}: {})", name, file.string(), *err));
  return parse_classic_levels(text, name);
}

// Only builds the path; whether the file is there shows when load_classic_levels opens it.
std::filesystem::path classic_levels_file() { return assets_dir() / "levels" / "classic.json"; }

}  // namespace ks
