#pragma once
namespace ks {
class Scene;
/// Build index 0, "Splash": the title card, the audio service, the frame settings and "Remote_Config";
/// Splashscenescript loads build index 1 after 7.5 s.
void build_splash_scene(Scene& s);
}  // namespace ks
