#pragma once
// The dressing of the classic levels: what brings a level to life without judging the driver. Each
// kind of classic.json below is turned into scene objects carrying the scene-dressing components; the
// player's cars get theirs from dress_player_car, the opening cutscene's signal target its wheels and
// traffic from wire_cutscene_signals.
//
// What each kind reads from its entry (besides an optional "name"):
//   water            pos, yaw, size [w, d]: a pond or canal whose ripples drift (water_movment)
//   billboard        pos, yaw, size [w, h], style poster (a picture sliding on both axes,
//                    Animationtexture) | ticker (a lit news band running along, Offset_Change), color
//   chevrons         from, to: a lit arrow strip along the kerb, running the way the road goes
//                    (offset_side_road)
//   waypoint_traffic path (waypoints, at least 2), speed, style, color: a car driving round the
//                    waypoints of an EditorPath (MovePathScript), with its drop shadow
//   marker           pos, height, color: a spinning diamond on a mast (RotateCheckpoint)
//   wildlife         path, speed: a keeper walking a loop with a tiger at heel (ManageTigerAnimatiions)
//   helicopter       pos, offset [x, y, z], speed: follows the player's car at that offset and keeps
//                    its nose on it (MoveObjctSmothly, LookAt), rotor spinning
//   cutscene_car     path, speed, style, color: a car on an open path whose wheels spin
//                    (Rotate_GameobjctInput) until the cutscene's signal stops them: the first such car
//                    of a level is the signal target's TyresAll, the second its TyresAll2
//
// Drop shadows, arrow strips and billboards live on the draw-distance layers of layer_culling.
#include <vector>

#include "engine/object.h"
#include "scenes/game_play/level_data.h"

namespace ks {

class CutscenePlayer;
struct LevelContext;
class Paint;
class Scene;

/// True for the kinds this file builds.
bool is_dressing_kind(PieceKind k);
/// Builds one dressing piece under `parent`.
void build_dressing_piece(LevelContext& ctx, GameObject& parent, const Piece& p);

/// A playable car's dressing: the hover outline on its body, its own chase-camera preset (a child
/// "RCC_CameraConfig" set from the body style), its drop shadow, and the driver's hands on a steering
/// wheel and feet on the pedals (MovePlayerHands, MovePlayerFoot).
void dress_player_car(Scene& s, GameObject& car, const VehicleData& v, Paint& paint);

/// The hover outline (OuterGlowEffect) on a car model's body, in the body's colour with a cyan glow. A
/// model without a collision shape gets a trigger box of its size, so the pointer can find it.
void add_hover_outline(GameObject& car, const VehicleData& v);

/// Wires the level's cutscene signal targets (ManGEtIMElINES): the cutscene cars' wheels, and the
/// level's last traffic car as the one the signal hurries on.
void wire_cutscene_signals(LevelContext& ctx, GameObject& level_root);

/// The cutscene cars belong to the opening: they go under its object, so they show while it plays and
/// leave with it, whether it ends or is skipped (a skipped opening sends none of its signals, and its
/// cars would otherwise stand in the level with their wheels turning). Without an opening they stay in
/// the level, with a warning.
void give_cutscene_its_cars(LevelContext& ctx, CutscenePlayer* opening);

/// A flat dark blob `height` above `owner`'s origin that follows it (Shadow), `size` across; built as
/// the owner's child.
GameObject& add_drop_shadow(Scene& s, GameObject& owner, Vec2 size, float height = 0.09f);

/// The camera's per-layer draw distances for the dressing layers.
void add_layer_culling(GameObject& camera_object);

}  // namespace ks
