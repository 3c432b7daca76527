#include "scenes/second/second_scenes.h"

#include "engine/engine.h"

namespace ks {

void register_second_scenes(Engine& e) {
  // The splash and the course controller load the menu and the courses by build index.
  e.register_scene("Splash", build_second_splash);
  e.register_scene("Main_Menu", build_second_menu);
  e.register_scene("Driving_Course", [](Scene& s) { build_second_course(s, 0); });
  e.register_scene("Parking_Course", [](Scene& s) { build_second_course(s, 1); });
  e.register_scene("ParkingJam", build_second_parking_jam);
}

}  // namespace ks
