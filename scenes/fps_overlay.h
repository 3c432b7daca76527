#pragma once
namespace ks {
class Scene;
/// The frame-rate overlay for testing: "fpsHolder" (hidden) in the top-left corner with the frame rate
/// and the machine's memory (FPSCounter), above every other canvas, and "TouchDetector", which shows
/// and hides it on a four-finger tap, F1 or a controller's Back button.
void build_fps_overlay(Scene& s);
}  // namespace ks
