#include "game/saved_state/saved_keys.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "engine/log.h"
#include "engine/prefs_store.h"
#include "game/saved_state/level_blocks.h"

namespace fs = std::filesystem;

namespace {

TEST(SavedKeys, ComposedKeysAreConcatenatedDecimal) {
  struct Case {
    std::string got;
    const char* expected;
  };
  const Case cases[] = {
      {saved_keys::vehicle_unlock_key("Car_03"), "Car_03IsUnlock"},
      {saved_keys::vehicle_unlock_key(""), "IsUnlock"},
      {saved_keys::buyed_vehicle_key(0), "buyedvehicle0"},
      {saved_keys::buyed_vehicle_key(7), "buyedvehicle7"},
      {saved_keys::buyed_vehicle_key(10), "buyedvehicle10"},
      {saved_keys::buyed_vehicle_key(-1), "buyedvehicle-1"},
      {saved_keys::total_level_unlock_key(0), "Total_level_Unlock0"},
      {saved_keys::total_level_unlock_key(1), "Total_level_Unlock1"},
      {saved_keys::selected_level_key(0), "SelectedLevel0"},
      {saved_keys::selected_level_key(1), "SelectedLevel1"},
      {saved_keys::selected_level_key(-12), "SelectedLevel-12"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

// The constants are the text in players' files; a typo here silently resets their progress.
// The edges of every block: the numbers either side of each are where a wrong bound shows.
TEST(LevelBlocks, EdgesOfTheBlocks) {
  using level_blocks::ModeFlag;
  struct Case {
    int level;
    bool exists;
    std::optional<int> next;
    bool parking;
    std::string_view counter;
    ModeFlag mode;
  };
  const Case cases[] = {
      {-1, false, std::nullopt, false, "", ModeFlag::Unchanged},
      {0, true, 1, false, "Mode1", ModeFlag::DrivingOld},
      {9, true, std::nullopt, false, "Mode1", ModeFlag::DrivingOld},
      {10, true, 11, true, "Mode2", ModeFlag::Unchanged},
      {19, true, std::nullopt, true, "Mode2", ModeFlag::Unchanged},
      {20, true, 21, false, "Mode3", ModeFlag::ClassicalParking},
      {24, true, std::nullopt, false, "Mode3", ModeFlag::ClassicalParking},
      {25, false, std::nullopt, false, "Mode3", ModeFlag::ClassicalParking},
      {29, true, 30, false, "Mode3", ModeFlag::DrivingNew},
      {33, true, 34, false, "", ModeFlag::DrivingNew},
      {34, true, std::nullopt, false, "", ModeFlag::DrivingNew},
      {35, false, std::nullopt, false, "", ModeFlag::DrivingNew},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    EXPECT_EQ(level_blocks::exists(c.level), c.exists);
    EXPECT_EQ(level_blocks::next_level(c.level), c.next);
    EXPECT_EQ(level_blocks::is_parking(c.level), c.parking);
    EXPECT_EQ(level_blocks::counter_key(c.level), c.counter);
    EXPECT_EQ(level_blocks::mode_flag(c.level), c.mode);
  }
}

TEST(SavedKeys, SpellingOfTheOddKeys) {
  EXPECT_EQ(saved_keys::ClasicalParkingMode3, "ClasicalParkingMode3");
  EXPECT_EQ(saved_keys::buyedvehicle, "buyedvehicle");
  EXPECT_EQ(saved_keys::Total_level_Unlock, "Total_level_Unlock");
  EXPECT_EQ(saved_keys::Sound_Effect_Pref, "Sound_Effect_Pref");
  EXPECT_EQ(saved_keys::First_time, "First_time");
  EXPECT_EQ(saved_keys::f, "f");
  EXPECT_EQ(saved_keys::kAbsentVolume, 1.0f);
}

class RaiseLevelCounter : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("ks_saved_keys_" + std::to_string(getpid()));
    fs::remove_all(dir);
    file = dir / "prefs.sqlite";
    ks::log_set_stderr(false);
  }
  void TearDown() override {
    ks::log_set_stderr(true);
    fs::remove_all(dir);
  }
  fs::path dir;
  fs::path file;
};

TEST_F(RaiseLevelCounter, OnlyTheHighestUnlockedLevelOfABlockRaisesIt) {
  struct Case {
    int level;
    std::optional<int> mode1, mode2, mode3;  // before; absent when nullopt
    int after1, after2, after3;
  };
  const Case cases[] = {
      {3, 6, 1, 1, 6, 1, 1},             // an older level of the block
      {5, 6, 1, 1, 7, 1, 1},             // L + 1 == counter
      {9, 10, 1, 1, 11, 1, 1},           // the last level of the block still counts
      {0, std::nullopt, 1, 1, 1, 1, 1},  // absent reads as 0
      {19, 1, 10, 1, 1, 11, 1},          // not capped at 10
      {12, 1, 3, 1, 1, 4, 1},
      {11, 1, 3, 1, 1, 3, 1},
      {20, 1, 1, 1, 1, 1, 2},
      {29, 1, 1, 9, 1, 1, 10},
      {34, 9, 9, 9, 9, 9, 9},  // beyond the blocks
      {30, 9, 9, 10, 9, 9, 10},
      {-1, 0, 0, 0, 0, 0, 0},  // negative
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    auto store = ks::PrefsStore::open(file);
    store->delete_all();
    if (c.mode1) store->set_int(saved_keys::Mode1, *c.mode1);
    if (c.mode2) store->set_int(saved_keys::Mode2, *c.mode2);
    if (c.mode3) store->set_int(saved_keys::Mode3, *c.mode3);
    store->save();
    saved_keys::raise_level_counter(*store, c.level);
    EXPECT_EQ(store->get_int(saved_keys::Mode1), c.after1);
    EXPECT_EQ(store->get_int(saved_keys::Mode2), c.after2);
    EXPECT_EQ(store->get_int(saved_keys::Mode3), c.after3);
  }
}

// The raise is saved at once: a crash right after the completion does not lose the unlock.
TEST_F(RaiseLevelCounter, RaiseSurvivesACrashRightAfter) {
  {
    auto store = ks::PrefsStore::open(file);
    store->set_int(saved_keys::Mode2, 4);
  }
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    auto store = ks::PrefsStore::open(file);
    saved_keys::raise_level_counter(*store, 13);
    store->set_int(saved_keys::Points, 500);  // not saved: must be lost with the process
    _exit(0);                                 // no destructors run, as in a crash
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  auto store = ks::PrefsStore::open(file);
  EXPECT_EQ(store->get_int(saved_keys::Mode2), 5);
  EXPECT_FALSE(store->has_key(saved_keys::Points));
}

}  // namespace
