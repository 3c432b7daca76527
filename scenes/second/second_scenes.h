#pragma once
// The second generation's build table and its scenes.
namespace ks {

class Engine;
class Scene;

/// 0 "Splash", 1 "Main_Menu", 2 "Driving_Course", 3 "Parking_Course", 4 "ParkingJam".
void register_second_scenes(Engine& e);

void build_second_splash(Scene& s);
void build_second_menu(Scene& s);
/// The driving course (mode 0) or the parking course (mode 1), levels from course.json.
void build_second_course(Scene& s, int mode);
void build_second_parking_jam(Scene& s);

}  // namespace ks
