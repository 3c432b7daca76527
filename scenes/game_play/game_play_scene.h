#pragma once
// "Game_Play": the base scene of every classic level. Its level controller (the "Game_Manager"
// object) and everything the controller points at: the chase camera, the garage's cars and the two
// special cars, the walking character, the shared effects and aids, and every level of
// assets/levels/classic.json with its opening cutscene. The gameplay screen comes from
// build_game_play_ui (game_play_ui.h); the weather and surroundings from the environment scene
// loaded beside this one.
//
// Roots, in the order they wake: Game_Manager (its set-up runs first and decides what shows), Canvas
// (the screen), Rcc_camera, Vehicles_GP (the garage's cars under one parent, hidden together in the
// parking mode), Special_Vehicles, Parking_Vehicle, TPS_ALLOBJ, the aids (BrakeLightsMange, Brake,
// Gear_manage), Checkpoint_Manager, effects, Levels, All_Level_Cutscenes, World_Ground.
namespace ks {

class Scene;
struct ClassicLevels;

/// Builds "Game_Play" from the shipped level file; a bad file throws SceneBuildError (the scene does
/// not load).
void build_game_play(Scene& s);
/// Builds "Game_Play" from levels already read (tests build from their own data).
void build_game_play(Scene& s, const ClassicLevels& data);

}  // namespace ks
