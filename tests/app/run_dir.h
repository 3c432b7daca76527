#pragma once
// A fresh folder per test for runs of the kerbside executable: its data folder, dumps, screenshots and
// captured error output. Removed again when the test ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/test_dir.h"

namespace ks::testing {

class RunDirTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = fresh_test_dir("ks_app"); }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

}  // namespace ks::testing
