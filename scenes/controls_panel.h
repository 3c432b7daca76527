#pragma once
// The controls screen as a panel over a canvas: a dimmed full-screen root "Controls_Panel" (hidden),
// a row per action with its key button "Key_<action name>", "Reset", the on-screen controls switch
// "Touch_Controls" and "Back". Keys and the controller walk it like any panel.
namespace ks {

class GameObject;

/// Builds the panel under `canvas`; returns its root (hidden).
GameObject& build_controls_panel(GameObject& canvas);

}  // namespace ks
