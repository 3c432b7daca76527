#pragma once
// The pieces the classic levels are made of: each kind of classic.json turned into scene objects.
//
// The .cpp files, one concept each: pieces.cpp (paint, cars, people and animals, the piece switch) ·
// pieces_ground.cpp (roads and ground, scenery) · pieces_stations.cpp (the volumes the car's trigger
// handler and the station components react to) · pieces_events.cpp (traffic, pedestrians, deer,
// railway, trailer); what they share is in pieces_internal.h.
//
// What each kind reads from its entry (besides an optional "name"):
//   ground       pos, size [w, d], surface (grass | asphalt | concrete | dirt)
//   road         from, to, width, lines (dashed | solid | double | none), kerbs: a "Road_..." object
//                whose box is scaled to the road (the environment scenes line such roads with lamps)
//   junction     pos, width          zebra, speed, indicator, walkthrough, checkpoint: pos, yaw, width
//   building     pos, yaw, size [w, h, d], color, style      buildings: from, to, facing, height, seed
//   trees        from, to, spacing, seed                    tree: pos, height     fence: from, to, height
//   prop         pos, yaw, style (cone | barrier | barrel | block | crate | wall), tag ("hit" costs
//                health through the car, "Failed" fails the level), props_hit (a Props_Hit obstacle)
//   parked_car   pos, yaw, style, color, tag                 coins: from, to, count
//   finish       pos, yaw, width, celebration (arch as the first child, four dancers in the second)
//   bay          pos, yaw, size, heading (in | out | either), style (end: open at -z | parallel: open
//                along -x, lines at both ends and the kerb): painted lines, and a finish volume over the
//                whole bay that a ParkingBay opens only for a car inside the lines, pointing its way
//   bay_lines    pos, yaw, count, size: a row of painted bays
//   fuel, police, electric_box, streetlight: pos, yaw
//   traffic      path, closed, speed, offset, style, color: a car on a PathFollower with a "Car" volume
//   traffic_pace name: the object the cutscene's signals reach (ManGEtIMElINES, wired by
//                wire_cutscene_signals of dressing_pieces.h)
//   pedestrian   from, to, period: walks to and fro; its "People" box under an Animator with "death"
//   deer         pos, yaw, width, path, closed, speed: the crossing's volume shows the deer ("Failed")
//   traffic_light pos (the stop line), yaw, width, Redtxt, Greentxt
//   railway      pos (where the road crosses), yaw (of the track), length, speed, offset,
//                Train_GatesLvl3 (the controller's gate set piece: shown when the opening ends)
//   trailer      pos, yaw (of the parked trailer; its hitch faces +z), drop {pos, yaw}: level 4's
//                coupling, wired to Trailerattch on the jeep; the drop-off holds the finish
//   health       pos                sign: pos, yaw, style        traffic_camera: pos, look
//   water, billboard, chevrons, waypoint_traffic, marker, wildlife, helicopter, cutscene_car: the
//                dressing kinds, see dressing_pieces.h
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim_clip.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/render_components.h"
#include "scenes/game_play/level_data.h"

namespace ks {

class Checkpoint_Manager;
class Rotate_GameobjctInput;
class Game_Manager;
class PathFollower;
class Scene;

/// Layers of the walking phase: a car's boarding volume meets only the walking character, so the
/// stations along the route never see it.
constexpr int kBoardingLayer = 8;
constexpr int kWalkerLayer = 9;

/// The shared materials of one build of the gameplay scene, and a cache of plain colours.
class Paint {
 public:
  Paint();
  /// A plain material of this colour (one per colour).
  std::shared_ptr<Material> of(Vec4 color);
  /// A material that glows in this colour (lamps, signs, markers).
  std::shared_ptr<Material> glow(Vec4 color, float strength = 1.0f);

  std::shared_ptr<Material> asphalt, line_white, line_yellow, kerb, grass, concrete, dirt, lot;
  std::shared_ptr<Material> glass, tyre, chrome, head_lamp, tail_lamp, brake_lamp, amber_lamp;
  std::shared_ptr<Material> trunk, leaves_a, leaves_b, wood, metal, orange, white, red, roof, window;

 private:
  std::vector<std::pair<Vec4, std::shared_ptr<Material>>> m_plain, m_glow;
};

/// What a level's pieces need from the rest of the scene, and what they leave for it.
struct LevelContext {
  Scene& s;
  Game_Manager& gm;
  Paint& paint;
  int level = 0;
  /// The jeep of level 4 (the trailer piece wires its Trailerattch), may be null.
  GameObject* jeep = nullptr;
  Checkpoint_Manager* checkpoints = nullptr;
  /// Filled while building: the level's checkpoint parent (created with its first checkpoint).
  GameObject* checkpoint_parent = nullptr;
  /// Filled while building: the traffic cars' followers.
  std::vector<PathFollower*> traffic;
  int counter = 0;
  /// Filled while building: the spinning wheels of each cutscene car, in the order of the pieces.
  std::vector<std::vector<Rotate_GameobjctInput*>> cutscene_wheels;
};

/// Builds one piece of a level under `parent` (positions are the level's, whose root sits at the origin).
void build_piece(LevelContext& ctx, GameObject& parent, const Piece& p);

/// What a playable car is made of, for the lists the level controller and the aids keep.
struct PlayerCar {
  GameObject* root = nullptr;
  std::vector<GameObject*> headlights;
  /// The brake lamps' glow (a light shown with the lamps while braking).
  std::vector<Component*> brake_glow;
};

/// A drivable car: tagged "Player", Rigidbody, solid body box, VehicleController (player control off
/// until the seat belt), Vehicle_collision with its driver figure, wheels, a boarding volume tagged
/// "RccVehicle" whose first child is where the character steps out, headlights, brake and indicator
/// lamps. Built hidden.
PlayerCar build_player_car(Scene& s, GameObject& parent, const VehicleData& v, std::string name, Paint& paint);

/// A car's looks only (traffic, parked cars, the police car): body, cabin, wheels in one renderer
/// (without them when the wheels are objects of their own).
void add_car_body(GameObject& o, std::string_view style, Vec4 color, Paint& paint, bool wheels = true);

/// A falling street light: the copy the car's trigger handler makes when it knocks one over.
void build_falling_street_light(GameObject& copy, Paint& paint);

/// The dance and fall clips of a figure (see build_figure), for dancers and pedestrians.
AnimClip figure_dance_clip();
AnimClip figure_death_clip();

}  // namespace ks
