#include "scenes/second/course_data.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/assets.h"
#include "engine/scene.h"
#include "scenes/json_fields.h"

namespace ks {

namespace {

using nlohmann::json;

using json_fields::fail;
using json_fields::json_kind;

// A JSON object of the course file being read, with the file's numbers.
class Obj : public json_fields::Fields {
 public:
  using Fields::Fields;

  int req_int(std::string_view key) {
    const json& v = req(key);
    if (!v.is_number_integer()) fail(source(), at(key), fmt::format("expected an integer, found {}", json_kind(v)));
    const auto n = v.get<int64_t>();
    if (n < 0 || n > 1000000000) fail(source(), at(key), "expected a whole number from 0 to 1000000000");
    return int(n);
  }
  float num_of(const json& v, const std::string& where) const {
    if (!v.is_number()) fail(source(), where, fmt::format("expected a number, found {}", json_kind(v)));
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > 100000.0) fail(source(), where, "expected a finite number within 100000");
    return float(d);
  }
  float opt_num(std::string_view key, float fallback) {
    const json* v = opt(key);
    return v ? num_of(*v, at(key)) : fallback;
  }
  float opt_positive(std::string_view key, float fallback) {
    const float v = opt_num(key, fallback);
    if (!(v > 0.0f)) fail(source(), at(key), "expected a number above 0");
    return v;
  }
  std::vector<float> nums(std::string_view key, size_t min_n, size_t max_n) {
    const json& v = req(key);
    const std::string what =
        min_n == max_n ? fmt::format("{} numbers", min_n) : fmt::format("{} to {} numbers", min_n, max_n);
    if (!v.is_array() || v.size() < min_n || v.size() > max_n)
      fail(source(), at(key), fmt::format("expected a list of {}", what));
    std::vector<float> out;
    for (size_t i = 0; i < v.size(); ++i) out.push_back(num_of(v[i], fmt::format("{}[{}]", at(key), i)));
    return out;
  }
  Vec2 req_xz(std::string_view key) {
    const auto n = nums(key, 2, 2);
    return {n[0], n[1]};
  }
  Vec4 color(std::string_view key, Vec4 fallback) {
    if (!has(key)) return fallback;
    const auto n = nums(key, 3, 4);
    for (float c : n)
      if (c < 0.0f || c > 1.0f) fail(source(), at(key), "colour components go from 0 to 1");
    return {n[0], n[1], n[2], n.size() == 4 ? n[3] : 1.0f};
  }
};

// A placement read from an object that may have more fields than pos and yaw.
CoursePlace place_of(Obj& o) {
  CoursePlace p;
  const Vec2 xz = o.req_xz("pos");
  p.pos = {xz.x, 0.0f, xz.y};
  p.yaw = o.opt_num("yaw", 0.0f);
  return p;
}

CoursePlace read_place(std::string_view src, const json& j, const std::string& where) {
  Obj o(src, j, where);
  return place_of(o);
}

CourseLevel read_level(std::string_view src, const json& j, const std::string& where, bool driving) {
  Obj o(src, j, where);
  CourseLevel l;
  l.name = o.req_str("name");
  l.rule = o.req_str("rule");
  l.start = read_place(src, o.req("start"), o.at("start"));
  l.complete = read_place(src, o.req("complete"), o.at("complete"));
  o.each("road", [&](const json& e, const std::string& w) {
    Obj r(src, e, w);
    CourseRoad road;
    road.from = r.req_xz("from");
    road.to = r.req_xz("to");
    road.width = r.opt_positive("width", 8.0f);
    if (const json* v = r.opt("lines")) {
      if (!v->is_string()) fail(src, r.at("lines"), fmt::format("expected a text, found {}", json_kind(*v)));
      road.lines = r.one_of("lines", v->get<std::string>(), {"double", "dashed", "none"});
    }
    if (glm::length(road.to - road.from) < 0.5f) fail(src, w, "a road needs from and to at least 0.5 m apart");
    r.finish("a road");
    l.road.push_back(road);
  });
  if (driving) {
    o.each("zones", [&](const json& e, const std::string& w) {
      Obj z(src, e, w);
      CourseZone zone;
      zone.tag = z.one_of("tag", z.req_str("tag"), course_zone_tags());
      zone.at = place_of(z);
      const auto size = z.nums("size", 2, 2);
      if (!(size[0] > 0.0f && size[1] > 0.0f)) fail(src, z.at("size"), "expected sizes above 0");
      zone.size = {size[0], size[1]};
      z.finish("a zone");
      l.zones.push_back(zone);
    });
    o.each("lights", [&](const json& e, const std::string& w) {
      Obj li(src, e, w);
      CourseLight light;
      light.at = place_of(li);
      light.width = li.opt_positive("width", 8.0f);
      li.finish("a traffic light");
      l.lights.push_back(light);
    });
    o.each("traffic", [&](const json& e, const std::string& w) {
      Obj c(src, e, w);
      CourseCar car;
      car.at = place_of(c);
      car.color = c.color("color", car.color);
      c.finish("a traffic car");
      l.traffic.push_back(car);
    });
  } else {
    o.each("props", [&](const json& e, const std::string& w) {
      Obj p(src, e, w);
      CourseProp prop;
      prop.at = place_of(p);
      if (p.opt("style")) prop.style = p.one_of("style", p.req_str("style"), {"cone", "barrier", "barrel"});
      p.finish("a parking prop");
      l.props.push_back(prop);
    });
  }
  o.finish(driving ? "a driving level" : "a parking level");
  return l;
}

}  // namespace

const std::vector<std::string_view>& course_zone_tags() {
  static const std::vector<std::string_view> tags{"Doubleline", "stop",  "nouturn",     "noleft", "violation",
                                                  "stopveh",    "yield", "observation", "Finish"};
  return tags;
}

CourseData parse_course(std::string_view text, std::string_view source) {
  const json doc = json_fields::parse_document(text, source);
  Obj top(source, doc, "");
  CourseData out;
  top.each("vehicles", [&](const json& e, const std::string& w) {
    Obj v(source, e, w);
    CourseVehicle car;
    car.name = v.req_str("name");
    car.body = v.one_of("body", v.req_str("body"), {"hatchback", "sedan", "pickup", "sports", "van", "jeep"});
    car.color = v.color("color", car.color);
    car.light = v.color("light", car.light);
    car.price = v.req_int("price");
    v.finish("a vehicle");
    out.vehicles.push_back(car);
  });
  if (out.vehicles.empty()) fail(source, "vehicles", "expected a list of at least one vehicle");
  top.each("driving",
           [&](const json& e, const std::string& w) { out.driving.push_back(read_level(source, e, w, true)); });
  top.each("parking",
           [&](const json& e, const std::string& w) { out.parking.push_back(read_level(source, e, w, false)); });
  if (out.driving.empty()) fail(source, "driving", "expected a list of at least one level");
  if (out.parking.empty()) fail(source, "parking", "expected a list of at least one level");
  top.finish("the course file");
  return out;
}

CourseData load_course(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string name = file.filename().string();
  if (!in) throw SceneBuildError(fmt::format("{}: cannot be read ({})", name, file.string()));
  std::ostringstream text;
  text << in.rdbuf();
  return parse_course(text.str(), name);
}

std::filesystem::path course_file() { return assets_dir() / "levels" / "course.json"; }

}  // namespace ks
