// The installed game: `cmake --install` lays out bin/, the assets, a desktop entry and an icon under a
// prefix, and the game started from there reads its assets from the prefix.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/app/run_dir.h"

namespace ks {
namespace {

namespace fs = std::filesystem;
using Installed = testing::RunDirTest;

TEST_F(Installed, TheInstalledGameFindsItsAssetsUnderThePrefix) {
  const fs::path prefix = dir / "prefix";
  const std::string install = "cmake --install " + std::string(KS_BINARY_DIR) + " --prefix " + prefix.string() + " >" +
                              (dir / "install.txt").string() + " 2>&1";
  ASSERT_EQ(std::system(install.c_str()), 0) << install;
  for (const char* f :
       {"bin/kerbside", "share/kerbside/assets/levels/classic.json", "share/kerbside/assets/sounds/horn.wav",
        "share/applications/kerbside.desktop", "share/icons/hicolor/scalable/apps/kerbside.svg"})
    EXPECT_TRUE(fs::exists(prefix / f)) << f;
  std::ifstream desktop(prefix / "share/applications/kerbside.desktop");
  std::stringstream entry;
  entry << desktop.rdbuf();
  EXPECT_NE(entry.str().find("Exec=kerbside"), std::string::npos);
  EXPECT_NE(entry.str().find("Icon=kerbside"), std::string::npos);

  const fs::path out = dir / "dump.json";
  const std::string run = "env -u KERBSIDE_ASSETS " + (prefix / "bin/kerbside").string() +
                          " --headless --level 0 --frames 5 --data-dir " + (dir / "data").string() + " --dump " +
                          out.string() + " 2>/dev/null";
  ASSERT_EQ(std::system(run.c_str()), 0) << run;
  std::ifstream f(out);
  const nlohmann::json dump = nlohmann::json::parse(f, nullptr, false);
  ASSERT_TRUE(dump.is_object());
  const std::string expected = "assets: " + (prefix / "share/kerbside/assets").lexically_normal().string();
  bool from_prefix = false;
  for (auto& l : dump["log"]) from_prefix = from_prefix || l["text"] == expected;
  EXPECT_TRUE(from_prefix) << "the log should say " << expected;
  bool level = false;
  for (auto& s : dump["scenes"]) level = level || s["name"] == "Game_Play";
  EXPECT_TRUE(level) << "the level's data was read from there";
}

}  // namespace
}  // namespace ks
