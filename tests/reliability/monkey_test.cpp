// The monkey suite: a seeded generator of player input and bad calls across every scene of the build
// table and every level its generation offers (the classic levels file; the second generation's
// driving and parking courses), run in the real game set-up (headless stand-ins, real saved store,
// advert gateway). It clicks whatever is pressable at that moment, presses keys,
// drags, touches, and calls the operations of whatever components exist with arguments of every
// type, wrong ones and extreme ones included. Nothing may crash, throw past the frame loop or
// raise a sanitizer report, the frame loop must keep running, and no rigid body may come to hold a
// position or velocity that is no number. KS_MONKEY_EVENTS sets the number
// of events of each generation (here 10^4 classic, 5 x 10^3 second; tools/soak runs 10^6 each),
// KS_MONKEY_SEED the seed.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "app/headless.h"
#include "app/options.h"
#include "app/scenario.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/prefs_store.h"
#include "engine/random.h"
#include "engine/ui.h"
#include "game/saved_state/saved_keys.h"
#include "scenes/game_play/level_data.h"
#include "scenes/level_launch.h"
#include "scenes/scene_table.h"
#include "scenes/second/course_data.h"
#include "tests/reliability/child_process.h"

namespace fs = std::filesystem;

namespace ks::reliability {
namespace {

// Starts the offered level `level` (an index into the generation's list) with a vehicle and weather
// of the monkey's choosing, wrong ones included.
using LevelLauncher = std::function<void(Engine& e, int level, int vehicle, const char* weather)>;

class Monkey {
 public:
  Monkey(Engine& e, uint64_t seed, int levels, LevelLauncher launch)
      : m_e(e), m_rng(seed), m_levels(levels), m_launch(std::move(launch)) {}

  struct Counts {
    long events = 0, clicks = 0, keys = 0, pointer = 0, touches = 0, calls = 0, calls_refused = 0, loads = 0,
         levels = 0;
  };

  void step() {
    ++m_counts.events;
    const int pick = roll(0, 99);
    if (pick < 30)
      click();
    else if (pick < 45)
      key();
    else if (pick < 58)
      pointer();
    else if (pick < 66)
      touch();
    else if (pick < 94)
      call();
    else if (pick < 97)
      load_scene();
    else
      launch_level();
  }
  const Counts& counts() const { return m_counts; }

 private:
  int roll(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
  float coord() {
    // Mostly on screen, now and then far off it or not a number at all.
    switch (roll(0, 19)) {
      case 0: return -1e9f;
      case 1: return 1e9f;
      case 2: return std::numeric_limits<float>::quiet_NaN();
      case 3: return std::numeric_limits<float>::infinity();
      default: return std::uniform_real_distribution<float>(-50.0f, 1330.0f)(m_rng);
    }
  }

  // Everything pressable now: shown, interactable selectables.
  void click() {
    m_pressable.clear();
    m_e.for_each_object([&](GameObject& o) {
      if (!o.active_in_hierarchy()) return;
      for (auto& c : o.components())
        if (dynamic_cast<Selectable*>(c.get())) {
          m_pressable.push_back(o.handle());
          return;
        }
    });
    if (m_pressable.empty()) return key();
    GameObject* o = m_pressable[size_t(roll(0, int(m_pressable.size()) - 1))].get();
    if (o && UiSystem::instance()) {
      UiSystem::instance()->click(*o);
      ++m_counts.clicks;
    }
  }
  void key() {
    const Key k = Key(roll(1, int(Key::Count) - 1));
    m_e.input().set_key(k, roll(0, 1) == 0);
    ++m_counts.keys;
  }
  void pointer() {
    m_e.input().set_pointer_position({coord(), coord()});
    const int what = roll(0, 3);
    if (what == 0) m_e.input().set_mouse_button(roll(-1, 3), true);
    if (what == 1) m_e.input().set_mouse_button(roll(-1, 3), false);
    if (what == 2) m_e.input().add_mouse_motion({coord(), coord()});
    ++m_counts.pointer;
  }
  void touch() {
    const TouchPhase phases[] = {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Stationary, TouchPhase::Ended,
                                 TouchPhase::Canceled};
    m_e.input().set_touch(roll(-2, 12), {coord(), coord()}, phases[roll(0, 4)]);
    ++m_counts.touches;
  }

  OpArg argument() {
    static const std::string texts[] = {"",
                                        "Home",
                                        "Restart",
                                        "Resume",
                                        "Next",
                                        "start",
                                        "\xff\xfe broken",
                                        std::string(5000, 'x'),
                                        "-1",
                                        "Vehicleselectionback"};
    switch (roll(0, 9)) {
      case 0: return std::monostate{};
      case 1: return roll(-3, 60);
      case 2: return std::numeric_limits<int>::max();
      case 3: return std::numeric_limits<int>::min();
      case 4: return std::uniform_real_distribution<float>(-10.0f, 10.0f)(m_rng);
      case 5: return roll(0, 1) ? std::numeric_limits<float>::quiet_NaN() : 1e38f;
      case 6: return texts[size_t(roll(0, 9))];
      case 7: return static_cast<GameObject*>(nullptr);
      default: {
        // Some object of the scene, wherever it is.
        GameObject* pick = nullptr;
        int seen = 0;
        m_e.for_each_object([&](GameObject& o) {
          if (roll(0, ++seen - 1) == 0) pick = &o;
        });
        return pick;
      }
    }
  }

  // An operation of some component that exists now, with an argument of any type.
  void call() {
    m_ops.clear();
    m_e.for_each_object([&](GameObject& o) {
      for (auto& c : o.components())
        for (size_t i = 0; i < c->operations().size(); ++i) m_ops.push_back({o.handle(), c.get(), i});
    });
    if (m_ops.empty()) return pointer();
    const OpPick p = m_ops[size_t(roll(0, int(m_ops.size()) - 1))];
    GameObject* o = p.object.get();
    if (!o) return;
    for (auto& c : o->components()) {
      if (c.get() != p.component) continue;
      const std::string name = c->operations()[p.index].name;
      ++m_counts.calls;
      if (!c->call_op(name, argument())) ++m_counts.calls_refused;
      return;
    }
  }
  void load_scene() {
    const int n = m_e.scene_count();
    if (n == 0) return;
    m_e.load_scene(roll(0, n - 1), roll(0, 3) == 0 ? LoadMode::Additive : LoadMode::Replace);
    ++m_counts.loads;
  }
  void launch_level() {
    if (m_levels == 0) return load_scene();
    static const char* weathers[] = {"day", "night", "parking", "snow"};
    m_launch(m_e, roll(0, m_levels - 1), roll(-1, 6), weathers[roll(0, 3)]);
    ++m_counts.levels;
  }

  struct OpPick {
    ObjectHandle object;
    Component* component;
    size_t index;
  };
  Engine& m_e;
  std::mt19937_64 m_rng;
  int m_levels;
  LevelLauncher m_launch;
  std::vector<ObjectHandle> m_pressable;
  std::vector<OpPick> m_ops;
  Counts m_counts;
};

// What the monkey plays: a generation's build table and how its offered levels start.
struct Played {
  const char* name;
  Generation generation;
};
// Named in the test's output by its generation, not as a dump of its bytes.
void PrintTo(const Played& p, std::ostream* os) { *os << p.name; }

// Every classic level the levels file offers, started as the command line's --level does.
LevelLauncher classic_levels(int& count) {
  std::vector<int> levels;
  const ClassicLevels file = load_classic_levels(classic_levels_file());
  for (size_t i = 0; i < file.levels.size(); ++i)
    if (file.levels[i].kind != LevelKind::Empty) levels.push_back(int(i));
  count = int(levels.size());
  return [levels](Engine& e, int pick, int vehicle, const char* weather) {
    launch_classic_level(e, levels[size_t(pick)], vehicle, weather);
  };
}

// Every driving and parking course level, chosen as the second menu's level buttons choose them
// (the mode, the level and the car written, then the course scene loaded).
LevelLauncher second_levels(int& count) {
  const CourseData course = load_course(course_file());
  const int driving = int(course.driving.size());
  count = driving + int(course.parking.size());
  return [driving](Engine& e, int pick, int vehicle, const char*) {
    const int mode = pick < driving ? 0 : 1;
    PrefsStore& prefs = e.prefs();
    prefs.set_int(saved_keys::SelectedMode, mode);
    prefs.set_int(saved_keys::selected_level_key(mode), mode == 0 ? pick : pick - driving);
    prefs.set_int(saved_keys::SelectedVehicle, vehicle);
    e.load_scene(e.scene_index(mode == 0 ? "Driving_Course" : "Parking_Course"));
  };
}

// The first rigid body whose placement or velocity holds no number, by name; empty when none does.
std::string body_without_number(Engine& e) {
  std::string found;
  e.for_each_object([&](GameObject& o) {
    if (!found.empty()) return;
    const Rigidbody* rb = o.get_component<Rigidbody>();
    if (!rb) return;
    const Vec3 p = o.position(), v = rb->velocity();
    if (!std::isfinite(p.x + p.y + p.z + v.x + v.y + v.z)) found = std::string(o.name());
  });
  return found;
}

class MonkeySuite : public ::testing::TestWithParam<Played> {};

TEST_P(MonkeySuite, RandomInputAcrossEverySceneAndLevelKeepsTheGameRunning) {
  const Played played = GetParam();
  // Here, as many events as the build table and levels are wide: the second generation's table is
  // half the classic one (5 scenes and 10 levels beside 9 and 31). tools/soak gives both the same.
  const long events = env_count("KS_MONKEY_EVENTS", played.generation == Generation::Second ? 5000 : 10000);
  const uint64_t seed = uint64_t(env_count("KS_MONKEY_SEED", 1));
  const fs::path dir = fs::temp_directory_path() / fmt::format("ks_monkey_{}_{}", getpid(), played.name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  log_reset();
  log_set_stderr(false);

  int offered = 0;
  LevelLauncher launch = played.generation == Generation::Second ? second_levels(offered) : classic_levels(offered);

  long frames = 0, scenes = 0, quits = 0;
  long no_number_at = -1;  // the frame a body was first seen holding no number
  std::string no_number_body;
  {
    Engine e;
    PhysicsWorld physics;
    UiSystem ui;
    set_click_handler([](GameObject& target) { return UiSystem::instance() && UiSystem::instance()->click(target); });
    register_scenes(e, played.generation);
    scenes = e.scene_count();
    rng().reseed(seed);
    auto prefs = PrefsStore::open(dir / "prefs.sqlite");
    e.set_prefs(prefs.get());
    Options opt;
    opt.headless = true;
    opt.seed = seed;
    RunSetup setup{opt, dir, 0};
    start_game(e, setup);

    Monkey monkey(e, seed, offered, launch);
    std::mt19937 pace(uint32_t(seed) + 7);
    for (long i = 0; i < events;) {
      e.input().begin_frame();
      // A few events per frame, sometimes none, as a player's hands give them.
      for (int k = std::uniform_int_distribution<int>(0, 3)(pace); k > 0 && i < events; --k, ++i) monkey.step();
      e.frame(1.0f / 60.0f);
      ++frames;
      if (no_number_at < 0 && frames % 8 == 0) {
        no_number_body = body_without_number(e);
        if (!no_number_body.empty()) no_number_at = frames;
      }
      if (e.quit_requested()) {  // the game asked to quit: start over rather than stop
        e.cancel_quit();
        e.load_scene(0);
        ++quits;
      }
      if (std::uniform_int_distribution<int>(0, 999)(pace) == 0) log_reset();  // keep the kept lines bounded
    }
    const int64_t before = e.time().frame_count;
    for (int i = 0; i < 10; ++i) e.frame(1.0f / 60.0f);
    EXPECT_EQ(e.time().frame_count, before + 10) << "the frame loop stopped";
    // Nor may the game be stuck in a scene: a load asked for now lands (a load held back for good
    // once held every later one, and the monkey went on pressing keys in the same scene).
    e.load_scene(0);
    bool landed = false;  // the splash may go on to the menu at once
    for (int i = 0; i < 30 && !landed; ++i) {
      e.frame(1.0f / 60.0f);
      landed = e.active_scene() && e.active_scene()->build_index() == 0;
    }
    EXPECT_TRUE(landed) << "the scene loads stopped";
    EXPECT_EQ(no_number_at, -1) << "'" << no_number_body << "' held a position or velocity that is no number";
    const auto& c = monkey.counts();
    std::printf(
        "monkey suite (%s): %ld events (%ld clicks, %ld keys, %ld pointer, %ld touches, %ld calls of which %ld refused "
        "their argument, %ld scene loads, %ld level starts, %ld quits answered by starting over) over %ld frames, %ld "
        "scenes, %d levels\n",
        played.name, c.events, c.clicks, c.keys, c.pointer, c.touches, c.calls, c.calls_refused, c.loads, c.levels,
        quits, frames, scenes, offered);
    stop_game(e);
    e.set_prefs(nullptr);
  }
  log_set_stderr(true);
  log_reset();
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Generations, MonkeySuite,
                         ::testing::Values(Played{"classic", Generation::Classic},
                                           Played{"second", Generation::Second}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ks::reliability
