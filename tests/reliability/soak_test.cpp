// The soak: a long headless session that cycles through every offered level, starting each, driving
// it a while and completing it. After the first cycle the process's memory, open files, threads and
// live sequences are taken as the baseline; at the end memory must be within 5 % of it and the
// others no higher. KS_SOAK_GAME_SECONDS sets the game time (here two cycles; tools/soak runs two
// hours).
#include <dirent.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/headless.h"
#include "app/options.h"
#include "app/scenario.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/prefs_store.h"
#include "engine/random.h"
#include "engine/ui.h"
#include "scenes/game_play/level_data.h"
#include "scenes/level_launch.h"
#include "scenes/scene_table.h"
#include "tests/reliability/child_process.h"

namespace fs = std::filesystem;

namespace ks::reliability {
namespace {

struct Usage {
  long rss_kb = 0, fds = 0, threads = 0;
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
  return u;
}

void call_manager(Engine& e, const char* op) {
  if (GameObject* gm = e.find_path("//Game_Manager"))
    if (Component* c = gm->find_op_owner(op)) c->call_op(op);
}

constexpr float kDt = 1.0f / 60.0f;
constexpr float kSecondsPerLevel = 20.0f;

TEST(SoakSuite, CyclingThroughEveryLevelHoldsMemoryFilesThreadsAndSequences) {
  std::vector<int> levels;
  const ClassicLevels file = load_classic_levels(classic_levels_file());
  for (size_t i = 0; i < file.levels.size(); ++i)
    if (file.levels[i].kind != LevelKind::Empty) levels.push_back(int(i));
  ASSERT_FALSE(levels.empty());
  const double cycle_seconds = double(levels.size()) * kSecondsPerLevel;
  // Whole cycles, so that the end is compared with the same moment of the first cycle.
  const long wanted = env_count("KS_SOAK_GAME_SECONDS", long(2 * cycle_seconds));
  const long total_cycles = std::max(2L, long(std::ceil(double(wanted) / cycle_seconds)));
  const double game_seconds = double(total_cycles) * cycle_seconds;

  const fs::path dir = fs::temp_directory_path() / fmt::format("ks_soak_{}", getpid());
  fs::remove_all(dir);
  fs::create_directories(dir);
  log_reset();
  log_set_stderr(false);
  {
    Engine e;
    PhysicsWorld physics;
    UiSystem ui;
    set_click_handler([](GameObject& target) { return UiSystem::instance() && UiSystem::instance()->click(target); });
    register_scenes(e);
    auto prefs = PrefsStore::open(dir / "prefs.sqlite");
    e.set_prefs(prefs.get());
    Options opt;
    opt.headless = true;
    RunSetup setup{opt, dir, 0};
    start_game(e, setup);

    Usage baseline{}, now{};
    bool have_baseline = false;
    long frames = 0, starts = 0, cycles = 0;
    const long frames_per_level = long(kSecondsPerLevel / kDt);
    for (double t = 0; cycles < total_cycles; ++cycles) {
      for (size_t i = 0; i < levels.size(); ++i) {
        launch_classic_level(e, levels[i], int(i % 3), i % 2 ? "night" : "day");
        ++starts;
        for (long f = 0; f < frames_per_level; ++f, ++frames, t += kDt) {
          e.input().begin_frame();
          // Drive: throttle most of the time, a turn now and then.
          e.input().set_key(Key::Up, f % 240 < 200);
          e.input().set_key(Key::Left, f % 480 > 400);
          // Into the car and belted up once the opening is over; completed a second before the next.
          if (f == 120) call_manager(e, "EnterVehicleFun");
          if (f == 180) call_manager(e, "SeatBletMnage");
          if (f == frames_per_level - 60) call_manager(e, "Complete_Fun");
          e.frame(kDt);
          if (e.quit_requested()) break;
        }
      }
      if (!have_baseline) {
        baseline = usage(e);
        have_baseline = true;
      }
    }
    now = usage(e);
    std::printf(
        "soak: %.0f s of game time, %ld cycles of %zu levels, %ld level starts, %ld frames; memory %ld kB after the "
        "first cycle, %ld kB at the end (%+.1f %%); open files %ld -> %ld; threads %ld -> %ld; live sequences %zu -> "
        "%zu\n",
        game_seconds, cycles, levels.size(), starts, frames, baseline.rss_kb, now.rss_kb,
        100.0 * double(now.rss_kb - baseline.rss_kb) / double(baseline.rss_kb), baseline.fds, now.fds, baseline.threads,
        now.threads, baseline.sequences, now.sequences);
    EXPECT_LE(double(now.rss_kb), double(baseline.rss_kb) * 1.05);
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

}  // namespace
}  // namespace ks::reliability
