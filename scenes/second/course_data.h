#pragma once
// The second generation's courses as data: assets/levels/course.json, read and checked when the
// menu or a course scene is built.
//
//   vehicles  the showroom and the courses' cars, in index order: name, body (hatchback, sedan,
//             pickup, sports, van, jeep), color, light (the colour of its lamps), price in coins
//   driving   mode 0 levels; parking: mode 1 levels. Each level:
//     name, rule (the instruction page), start {pos, yaw}, complete {pos, yaw} (the completion
//     point the car glides onto), road [{from, to, width, lines}], and, driving levels:
//       zones   [{tag, pos, yaw, size [w, d]}]: tagged trigger volumes, tag one of "Doubleline",
//               "stop", "nouturn", "noleft", "violation", "stopveh", "yield", "observation", "Finish"
//       lights  [{pos, yaw, width}]: a traffic light whose volume spans the road at pos
//       traffic [{pos, yaw, color}]: a traffic car standing with a "Car" volume round it
//     parking levels:
//       props   [{pos, yaw, style (cone | barrier | barrel)}]: obstacles tagged "parkingprob"
//
// Positions are metres [x, z] on the ground; angles degrees of yaw, 0 facing +z. A file that does
// not read is refused with the field and the reason ("course.json: driving[2].zones[0].tag: ..."),
// as a SceneBuildError: the scene does not load and the game goes on.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace ks {

struct CoursePlace {
  Vec3 pos{0.0f};
  float yaw = 0.0f;
};

struct CourseRoad {
  Vec2 from{0.0f}, to{0.0f};
  float width = 8.0f;
  /// "double", "dashed" or "none": the paint along its middle.
  std::string lines = "dashed";
};

struct CourseZone {
  std::string tag;
  CoursePlace at;
  Vec2 size{8.0f, 4.0f};
};

struct CourseLight {
  CoursePlace at;
  float width = 8.0f;
};

struct CourseCar {
  CoursePlace at;
  Vec4 color{0.8f, 0.8f, 0.8f, 1.0f};
};

struct CourseProp {
  CoursePlace at;
  std::string style = "cone";
};

struct CourseLevel {
  std::string name;
  std::string rule;
  CoursePlace start;
  CoursePlace complete;
  std::vector<CourseRoad> road;
  std::vector<CourseZone> zones;
  std::vector<CourseLight> lights;
  std::vector<CourseCar> traffic;
  std::vector<CourseProp> props;
};

struct CourseVehicle {
  std::string name;
  std::string body = "sedan";
  Vec4 color{1.0f};
  Vec4 light{1.0f};
  int price = 0;
};

struct CourseData {
  std::vector<CourseVehicle> vehicles;
  std::vector<CourseLevel> driving;
  std::vector<CourseLevel> parking;
};

/// The tags a driving zone may carry.
const std::vector<std::string_view>& course_zone_tags();

/// Reads and checks the file's text; throws SceneBuildError naming `source`, the field and the reason.
CourseData parse_course(std::string_view text, std::string_view source = "course.json");
/// Reads a file (a missing one is a SceneBuildError too).
CourseData load_course(const std::filesystem::path& file);
/// The shipped file: <assets>/levels/course.json.
std::filesystem::path course_file();

}  // namespace ks
