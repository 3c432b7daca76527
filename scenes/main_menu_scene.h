#pragma once
// "Main_Menu": the classic menu scene (build index 1 of the classic build).
namespace ks {

class Scene;

/// The garage on its turntable under the orbiting menu camera, every panel of the menu's chain, the
/// settings, the loading screen and the profile screens, wired to Main_Menu and ProfileSelctionScrpt.
void build_main_menu(Scene& s);

}  // namespace ks
