#pragma once
namespace ks {
class Scene;
/// Build index 0, "Splash": the "Kerbside" title card, the audio service, then the menu after 2 s.
void build_splash_scene(Scene& s);
}  // namespace ks
