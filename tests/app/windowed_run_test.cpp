// The game in a real window on a private Xvfb: the drive fixture driven by its script, seen through the
// screenshot the window writes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/math.h"
#include "render/image.h"
#include "tests/app/run_dir.h"
#include "tests/render/xvfb.h"

namespace {

namespace fs = std::filesystem;

class WindowedRun : public ks::testing::RunDirTest {
 protected:
  int run(const std::string& args, std::string* err = nullptr) {
    const fs::path err_file = dir / "stderr.txt";
    // Mesa's drivers are unloaded before a sanitizer build's leak check, so what they keep cannot be
    // suppressed by name: the windowed game runs without the leak check (errors still fail it).
    const std::string cmd = "ASAN_OPTIONS=\"${ASAN_OPTIONS}:detect_leaks=0\" " + std::string(KS_BINARY_DIR) +
                            "/kerbside --data-dir " + (dir / "data").string() + " " + args + " 2>" + err_file.string();
    const int raw = std::system(cmd.c_str());
    if (err) {
      std::ifstream f(err_file);
      std::stringstream ss;
      ss << f.rdbuf();
      *err = ss.str();
    }
    return WEXITSTATUS(raw);
  }
};

TEST_F(WindowedRun, DriveFixtureShowsSkyRoadCarAndControlsAtTheAskedScale) {
  ks::testing::Xvfb x;
  if (!x.start(1280, 720)) GTEST_SKIP() << "no X server: Xvfb could not be started";
  const fs::path shot = dir / "shot.png", dump = dir / "dump.json";
  std::string err;
  const int status = run("--scene Fixture_Drive --script " + std::string(KS_TEST_DATA) +
                             "/app/scripts/drive_fixture.txt --width 640 --height 360 --render-scale 0.5 "
                             "--screenshot " +
                             shot.string() + " --screenshot-at 3 --quit-after-screenshot --dump " + dump.string(),
                         &err);
  ASSERT_EQ(status, 0) << err;

  const ks::render::Image img = ks::render::load_image(shot.string());
  ASSERT_EQ(img.width, 640) << "the screenshot is the whole window";
  ASSERT_EQ(img.height, 360);
  auto px = [&](int x, int y) {
    const uint8_t* p = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
    return glm::ivec3(p[0], p[1], p[2]);
  };
  const glm::ivec3 sky = px(320, 20), road = px(320, 340), gas = px(585, 250);
  EXPECT_GT(sky.b, sky.r + 30) << "blue sky at the top";
  EXPECT_LT(std::abs(road.r - road.b), 30) << "grey road below the car";
  EXPECT_LT(road.r, 150);
  EXPECT_GT(gas.g, 120) << "the gas pedal button lies over the scene at the bottom right";

  std::ifstream f(dump);
  const auto d = nlohmann::json::parse(f, nullptr, false);
  ASSERT_TRUE(d.is_object());
  bool scale_logged = false, times_logged = false;
  for (auto& l : d["log"]) {
    const std::string text = l["text"];
    scale_logged = scale_logged || text.find("drawn at 0.50") != std::string::npos;
    times_logged = times_logged || text.find("frames after the first second took") != std::string::npos;
  }
  EXPECT_TRUE(scale_logged);
  EXPECT_TRUE(times_logged) << "the run reports its frame times when it ends";
}

TEST_F(WindowedRun, ARenderScaleOutsideItsRangeIsRefusedBeforeAnyWindowOpens) {
  std::string err;
  // No X server is started here; the error must name the option, so a failure to open a window
  // would not satisfy the test.
  EXPECT_NE(run("--render-scale 3 --frames 1", &err), 0);
  EXPECT_NE(err.find("--render-scale"), std::string::npos) << err;
}

}  // namespace
