#pragma once
// The classic audio service object: "SoundsManager" with its three channels and its clips from
// assets/sounds. It keeps itself across scene changes from its first frame on, so it is made once per
// run: by the splash, or by `--level` when the run skips the menu.
namespace ks {

class Scene;
class SoundsManager;

/// Creates the service as a root object of `s` (a scene being built, or the persistent one).
SoundsManager& create_audio_service(Scene& s);

}  // namespace ks
