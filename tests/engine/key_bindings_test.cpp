// Key bindings: one key for one action, kept in the saved store under their own keys, and back to the
// defaults on a reset.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/input.h"
#include "engine/key_bindings.h"
#include "engine/log.h"
#include "engine/prefs_store.h"

namespace ks {
namespace {

class KeyBindingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_reset();
    log_set_stderr(false);
    KeyBindings::reset();
    dir = std::filesystem::temp_directory_path() /
          ("ks_bindings_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    KeyBindings::reset();
    std::filesystem::remove_all(dir);
    log_set_stderr(true);
  }
  std::filesystem::path dir;
};

TEST_F(KeyBindingsTest, ANewKeyTakesItsPlaceAndTheActionThatHadItGetsTheOldOne) {
  struct Case {
    Action action;
    Key key;
    Action other;  // the action that had the key
    Binding action_after, other_after;
  };
  const Case cases[] = {
      // Seat belt to H: the horn had H and takes B.
      {Action::SeatBelt,
       Key::H,
       Action::Horn,
       {{Key::H, Key::Unknown}, PadButton::Y},
       {{Key::B, Key::Unknown}, PadButton::DPadUp}},
      // Brake to W, a second key of accelerate: accelerate keeps Up and gets Down in W's place.
      {Action::Brake,
       Key::W,
       Action::Accelerate,
       {{Key::W, Key::S}, PadButton::Count},
       {{Key::Up, Key::Down}, PadButton::Count}},
      // Accelerate to its own second key: the two swap.
      {Action::Accelerate,
       Key::W,
       Action::Accelerate,
       {{Key::W, Key::Up}, PadButton::Count},
       {{Key::W, Key::Up}, PadButton::Count}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(KeyBindings::name(c.action));
    KeyBindings::reset();
    KeyBindings::set_key(c.action, c.key);
    EXPECT_EQ(KeyBindings::get(c.action).keys, c.action_after.keys);
    EXPECT_EQ(KeyBindings::get(c.other).keys, c.other_after.keys);
    int holders = 0;
    for (size_t i = 0; i < size_t(Action::Count); ++i)
      for (Key k : KeyBindings::get(Action(i)).keys) holders += k == c.key;
    EXPECT_EQ(holders, 1) << "no key on two actions";
  }
}

TEST_F(KeyBindingsTest, ChangesAreKeptAcrossRunsUnderTheirOwnKeysAndResetRemovesThem) {
  {
    auto prefs = PrefsStore::open(dir / "p.sqlite");
    KeyBindings::set_key(Action::SeatBelt, Key::K);
    KeyBindings::save(*prefs);
    EXPECT_EQ(prefs->get_string("Binding_seat_belt"), "k");
    EXPECT_FALSE(prefs->has_key("Binding_horn")) << "defaults are not written";
  }
  KeyBindings::reset();
  {
    auto prefs = PrefsStore::open(dir / "p.sqlite");  // the next run
    KeyBindings::load(*prefs);
    EXPECT_EQ(KeyBindings::get(Action::SeatBelt).keys[0], Key::K);
    Input in;
    in.set_key(Key::K, true);
    EXPECT_TRUE(KeyBindings::pressed(Action::SeatBelt, in));
    in.begin_frame();
    in.set_key(Key::B, true);
    EXPECT_FALSE(KeyBindings::pressed(Action::SeatBelt, in)) << "the old key no longer fastens the belt";
    KeyBindings::reset();
    KeyBindings::save(*prefs);
    EXPECT_FALSE(prefs->has_key("Binding_seat_belt"));
  }
}

TEST_F(KeyBindingsTest, ASavedNameThatIsNoKeyIsLoggedAndTheDefaultKept) {
  auto prefs = PrefsStore::open(dir / "p.sqlite");
  prefs->set_string("Binding_horn", "banana");
  prefs->set_int("Binding_lights", 7);
  KeyBindings::load(*prefs);
  EXPECT_EQ(KeyBindings::get(Action::Horn).keys[0], Key::H);
  EXPECT_EQ(KeyBindings::get(Action::Lights).keys[0], Key::L);
  bool logged = false;
  for (auto& l : log_lines())
    logged = logged || l.text.find("Binding_horn: 'banana' is not a key") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(KeyBindingsTest, KeysAndTheControllerBothCountAndHintsNameTheDeviceInUse) {
  Input in;
  in.set_pad_button(PadButton::X, true);
  EXPECT_TRUE(KeyBindings::pressed(Action::EnterExit, in));
  EXPECT_TRUE(KeyBindings::held(Action::EnterExit, in));
  in.begin_frame();
  EXPECT_FALSE(KeyBindings::pressed(Action::EnterExit, in)) << "an edge lasts one frame";
  in.set_pad_button(PadButton::X, false);
  EXPECT_TRUE(KeyBindings::released(Action::EnterExit, in));
  EXPECT_EQ(KeyBindings::hint(Action::EnterExit, false), "F");
  EXPECT_EQ(KeyBindings::hint(Action::EnterExit, true), "X");
  EXPECT_EQ(KeyBindings::hint(Action::Confirm, false), "Enter");
  EXPECT_EQ(KeyBindings::hint(Action::Record, true), "F9") << "no controller button: the key";
}

}  // namespace
}  // namespace ks
