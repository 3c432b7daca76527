#pragma once
// The classic levels as data: assets/levels/classic.json, read and checked when "Game_Play" is built.
//
// The file holds the garage's cars, the two special cars, and `levels`, indexed by level number (an
// unused number is an empty object). Each level lists where the car and the walking character
// start, its points and warnings, its opening cutscene, an optional countdown, and its pieces: road
// segments, scenery, stations and events, each a `kind` with its own parameters (see pieces.h for
// what each kind builds). Positions are metres: [x, z] on the ground or [x, y, z]; angles are
// degrees of yaw, 0 facing +z.
//
// A file that does not read is refused with the field and the reason
// ("classic.json: levels[3].Total_Points: expected an integer"), as a SceneBuildError, so the scene
// does not load and the game goes on.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "vehicle/car_setup.h"

namespace ks {

struct Placement {
  Vec3 pos{0.0f};
  float yaw = 0.0f;
};

enum class PieceKind {
  Ground,
  Road,
  Junction,
  Zebra,
  Building,
  Buildings,
  Trees,
  Tree,
  Fence,
  Prop,
  ParkedCar,
  Coins,
  Finish,
  Bay,
  BayLines,
  Speed,
  Fuel,
  Police,
  ElectricBox,
  StreetLight,
  Traffic,
  TrafficPace,
  Pedestrian,
  Deer,
  Indicator,
  WalkThrough,
  TrafficLight,
  Railway,
  Checkpoint,
  Trailer,
  Health,
  Sign,
  TrafficCamera,
  // Dressing: what brings a level to life without judging the driver.
  Water,
  Billboard,
  Chevrons,
  WaypointTraffic,
  Marker,
  Wildlife,
  Helicopter,
  CutsceneCar,
};

/// The name a kind has in the file ("electric_box").
std::string_view piece_kind_name(PieceKind k);

/// One piece; which fields a kind reads is listed in pieces.h. Unread fields keep their defaults.
struct Piece {
  PieceKind kind = PieceKind::Ground;
  std::string name;
  Vec3 pos{0.0f};
  float yaw = 0.0f;
  Vec2 from{0.0f}, to{0.0f};
  Vec3 size{0.0f};
  float width = 8.0f;
  float length = 0.0f;
  float height = 0.0f;
  float speed = 0.0f;
  float offset = 0.0f;
  float period = 0.0f;
  float spacing = 0.0f;
  int count = 0;
  uint32_t seed = 1;
  std::optional<Vec4> color;
  std::string style;
  std::string tag;
  std::string lines;
  std::string surface;
  /// A bay's way of use: "in" (nose first), "out" (reversed in) or "either".
  std::string heading;
  bool kerbs = true;
  bool celebration = false;
  bool props_hit = false;
  bool closed = true;
  bool gate_set_piece = false;
  std::vector<Vec2> path;
  std::string red_text, green_text;
  Placement drop;
  Vec3 look{0.0f};
};

struct CutsceneKey {
  float t = 0.0f;
  Vec3 pos{0.0f};
  Vec3 look{0.0f};
};

struct CutsceneSignal {
  float t = 0.0f;
  std::string target;  ///< an object of the level, by name
  std::string op;      ///< an operation of one of its components
};

struct CutsceneData {
  float duration = 0.0f;
  std::vector<CutsceneKey> keys;
  std::vector<CutsceneSignal> signals;
};

enum class LevelKind { Empty, Driving, Parking };

struct LevelData {
  LevelKind kind = LevelKind::Empty;
  std::string name;
  int Total_Points = 0;
  int WarningNum = 3;
  Placement Starting_point;
  Placement TPSStarting_point;
  std::optional<CutsceneData> cutscene;
  /// totalTimeSec of the level's countdown, when it has one.
  std::optional<float> timer;
  std::vector<Piece> pieces;
  /// What appears when the opening sequence is over.
  std::vector<Piece> after_cutscene;
  /// Scenery and animated dressing of the level, built beside its pieces ("dressing").
  std::vector<Piece> dressing;
};

struct VehicleData {
  std::string name;
  CarPreset preset = CarPreset::Sedan;
  /// "hatchback", "sedan", "pickup", "sports", "van", "jeep" or "ambulance": the body shape.
  std::string body;
  Vec4 color{1.0f};
  int Vehicle_Health = 3;
};

struct ClassicLevels {
  /// The garage's cars in the menu's order (Vehicles_GP).
  std::vector<VehicleData> garage;
  VehicleData jeep;
  VehicleData ambulance;
  /// Indexed by level number.
  std::vector<LevelData> levels;
};

/// The largest level file read.
inline constexpr size_t kMaxLevelFileBytes = size_t(16) << 20;

/// Reads and checks the file's text; throws SceneBuildError naming `source`, the field and the reason.
ClassicLevels parse_classic_levels(std::string_view text, std::string_view source = "classic.json");
/// Reads assets/levels/classic.json (or another file); a missing file is a SceneBuildError too.
ClassicLevels load_classic_levels(const std::filesystem::path& file);
/// The shipped file: <assets>/levels/classic.json.
std::filesystem::path classic_levels_file();

}  // namespace ks
