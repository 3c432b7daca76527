#pragma once
// The classic gameplay screen: one root canvas "Canvas" (reference 1280x720) holding every UI object
// Game_Manager refers to, each named after its field and assigned to it, with the buttons wired to the
// controller's operations.
//
// What the screen needs from objects the level builder makes is reached by name when a button is
// pressed, so the order of building does not matter: "//BrakeLightsMange" (USEBOASTBTN), "//Brake"
// (brake_down / brake_up) and "//Gear_manage" (DriveForwardFun / DriveReverseFun). Their UI fields
// (BlurImg, RACEBTN, RED, GREEN) are in the returned GamePlayUi; any the level builder leaves empty are
// filled on the first frame.
namespace ks {

class Game_Manager;
class GameObject;
class OnScreenControls;
class PedalButton;
class Scene;
class Text;

/// The parts of the screen that components outside Game_Manager point at.
struct GamePlayUi {
  GameObject* canvas = nullptr;
  /// The countdown display: every Timer's TimeText.
  Text* time_text = nullptr;
  /// The boost's screen overlay: BrakeLightsMange::BlurImg.
  GameObject* blur_img = nullptr;
  /// The on-screen accelerator: BrakeLightsMange::RACEBTN.
  PedalButton* race_pedal = nullptr;
  /// Gear_manage::RED (lit on the forward button) and Gear_manage::GREEN (lit on the reverse one).
  GameObject* gear_forward_mark = nullptr;
  GameObject* gear_reverse_mark = nullptr;
  OnScreenControls* controls = nullptr;
};

/// Builds the screen into `s` and assigns every UI field of `gm`.
GamePlayUi build_game_play_ui(Scene& s, Game_Manager& gm);

}  // namespace ks
