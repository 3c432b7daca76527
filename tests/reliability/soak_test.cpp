// The soak: a long headless session that cycles through every offered level of a generation (the
// classic levels; the second generation's driving and parking courses), starting each, driving it a
// while and completing it. After the first cycle the process's memory, open files, threads and live
// sequences are taken as the baseline; at the end memory (resident, and the heap in use) must be within
// 5 % of it and the others no higher. KS_SOAK_GAME_SECONDS sets the game time of each generation (here two cycles;
// tools/soak runs two hours).
#include <dirent.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/headless.h"
#include "app/options.h"
#include "app/scenario.h"
#include "engine/audio_backend.h"
#include "engine/engine.h"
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

struct Usage {
  long rss_kb = 0, fds = 0, threads = 0;
  long heap_kb = 0;  // what the allocator has handed out and not had back
  size_t sequences = 0;
};

Usage usage(Engine& e) {
  Usage u;
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) u.rss_kb = std::stol(line.substr(6));
    if (line.rfind("Threads:", 0) == 0) u.threads = std::stol(line.substr(8));
  }
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) (void)entry, ++u.fds;
  u.sequences = e.sequences().live_count();
  const struct mallinfo2 m = mallinfo2();
  u.heap_kb = long((m.uordblks + m.hblkhd) / 1024);
  return u;
}

void call_on(Engine& e, const char* path, const char* op) {
  if (GameObject* gm = e.find_path(path))
    if (Component* c = gm->find_op_owner(op)) c->call_op(op);
}

constexpr float kDt = 1.0f / 60.0f;
constexpr float kSecondsPerLevel = 20.0f;

// A generation's levels as the soak plays them: how many, how the i-th starts, and what the player
// does on frame f of a level of n frames besides holding the throttle.
struct SoakPlan {
  const char* name;
  Generation generation;
  std::function<int()> levels;
  std::function<void(Engine&, int)> launch;
  std::function<void(Engine&, long f, long n)> act;
};
// Named in the test's output by its generation, not as a dump of its bytes.
void PrintTo(const SoakPlan& p, std::ostream* os) { *os << p.name; }

// Classic: into the car and belted up once the opening is over; completed a second before the next.
SoakPlan classic_plan() {
  auto offered = std::make_shared<std::vector<int>>();
  return {
      "classic", Generation::Classic,
      [offered] {
        const ClassicLevels file = load_classic_levels(classic_levels_file());
        for (size_t i = 0; i < file.levels.size(); ++i)
          if (file.levels[i].kind != LevelKind::Empty) offered->push_back(int(i));
        return int(offered->size());
      },
      [offered](Engine& e, int i) { launch_classic_level(e, (*offered)[size_t(i)], i % 3, i % 2 ? "night" : "day"); },
      [](Engine& e, long f, long n) {
        if (f == 120) call_on(e, "//Game_Manager", "EnterVehicleFun");
        if (f == 180) call_on(e, "//Game_Manager", "SeatBletMnage");
        if (f == n - 60) call_on(e, "//Game_Manager", "Complete_Fun");
      }};
}

// Second generation: each driving level, then each parking level, chosen as the menu's level buttons
// choose them; the countdown is started and the level completed a second before the next.
SoakPlan second_plan() {
  auto driving = std::make_shared<int>(0);
  return {"second", Generation::Second,
          [driving] {
            const CourseData course = load_course(course_file());
            *driving = int(course.driving.size());
            return *driving + int(course.parking.size());
          },
          [driving](Engine& e, int i) {
            const int mode = i < *driving ? 0 : 1;
            e.prefs().set_int(saved_keys::SelectedMode, mode);
            e.prefs().set_int(saved_keys::selected_level_key(mode), mode == 0 ? i : i - *driving);
            e.prefs().set_int(saved_keys::SelectedVehicle, i % 3);
            e.load_scene(e.scene_index(mode == 0 ? "Driving_Course" : "Parking_Course"));
          },
          [](Engine& e, long f, long n) {
            if (f == 120) call_on(e, "//GamePlay", "letsgo");
            if (f == n - 60) call_on(e, "//GamePlay", "GameComplete");
          }};
}

class SoakSuite : public ::testing::TestWithParam<SoakPlan> {};

TEST_P(SoakSuite, CyclingThroughEveryLevelHoldsMemoryFilesThreadsAndSequences) {
  const SoakPlan plan = GetParam();
  const int level_count = plan.levels();
  ASSERT_GT(level_count, 0);
  const double cycle_seconds = double(level_count) * kSecondsPerLevel;
  // Whole cycles, so that the end is compared with the same moment of the first cycle.
  const long wanted = env_count("KS_SOAK_GAME_SECONDS", long(2 * cycle_seconds));
  const long total_cycles = std::max(2L, long(std::ceil(double(wanted) / cycle_seconds)));
  const double game_seconds = double(total_cycles) * cycle_seconds;

  const fs::path dir = fs::temp_directory_path() / fmt::format("ks_soak_{}_{}", getpid(), plan.name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  log_reset();
  log_set_stderr(false);
  {
    Engine e;
    PhysicsWorld physics;
    UiSystem ui;
    set_click_handler([](GameObject& target) { return UiSystem::instance() && UiSystem::instance()->click(target); });
    register_scenes(e, plan.generation);
    auto prefs = PrefsStore::open(dir / "prefs.sqlite");
    e.set_prefs(prefs.get());
    Options opt;
    opt.headless = true;
    RunSetup setup{opt, dir, 0};
    start_game(e, setup);

    Usage baseline{}, now{};
    bool have_baseline = false;
    long frames = 0, starts = 0, cycles = 0;
    size_t records = 0, lines = 0;  // the most sound records and log lines a cycle left
    const long frames_per_level = long(kSecondsPerLevel / kDt);
    for (double t = 0; cycles < total_cycles; ++cycles) {
      for (int i = 0; i < level_count; ++i) {
        plan.launch(e, i);
        ++starts;
        for (long f = 0; f < frames_per_level; ++f, ++frames, t += kDt) {
          e.input().begin_frame();
          // Drive: throttle most of the time, a turn now and then.
          e.input().set_key(Key::Up, f % 240 < 200);
          e.input().set_key(Key::Left, f % 480 > 400);
          plan.act(e, f, frames_per_level);
          e.frame(kDt);
          if (e.quit_requested()) break;
        }
      }
      // What is kept for the dump is bounded but large beside the game itself, and would be read as
      // growth here: the headless sound stand-in's records of what it played (up to
      // NullAudioBackend::kMaxRecords of each kind, some megabytes, about as many cycles as two hours
      // hold) and the log's kept lines (up to 50,000). Each cycle starts without them.
      if (auto* null = dynamic_cast<NullAudioBackend*>(&audio::backend())) {
        records = std::max(records, null->plays().size() + null->levels().size());
        null->clear_plays();
      }
      lines = std::max(lines, log_lines().size());
      log_reset();
      log_set_stderr(false);
      if (!have_baseline) {
        baseline = usage(e);
        have_baseline = true;
      }
    }
    now = usage(e);
    std::printf(
        "soak (%s): %.0f s of game time, %ld cycles of %d levels, %ld level starts, %ld frames; memory %ld kB after "
        "the first cycle, %ld kB at the end (%+.1f %%); heap in use %ld kB -> %ld kB (%+.1f %%); open files %ld -> "
        "%ld; threads %ld -> %ld; live sequences %zu "
        "-> %zu; at most %zu sound records and %zu log lines a cycle\n",
        plan.name, game_seconds, cycles, level_count, starts, frames, baseline.rss_kb, now.rss_kb,
        100.0 * double(now.rss_kb - baseline.rss_kb) / double(baseline.rss_kb), baseline.heap_kb, now.heap_kb,
        100.0 * double(now.heap_kb - baseline.heap_kb) / double(baseline.heap_kb), baseline.fds, now.fds,
        baseline.threads, now.threads, baseline.sequences, now.sequences, records, lines);
    EXPECT_LE(double(now.rss_kb), double(baseline.rss_kb) * 1.05);
    EXPECT_LE(double(now.heap_kb), double(baseline.heap_kb) * 1.05) << "the heap in use grows";
    EXPECT_LE(now.fds, baseline.fds);
    EXPECT_LE(now.threads, baseline.threads);
    EXPECT_LE(now.sequences, baseline.sequences);
    stop_game(e);
    e.set_prefs(nullptr);
  }
  log_set_stderr(true);
  log_reset();
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Generations, SoakSuite, ::testing::Values(classic_plan(), second_plan()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ks::reliability
