// Key bindings: one key for one action, kept in the saved store under their own keys, and back to the
// defaults on a reset.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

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
      if (KeyBindings::screens(Action(i)) & kInLevel)
        for (Key k : KeyBindings::get(Action(i)).keys) holders += k == c.key;
    EXPECT_EQ(holders, 1) << "no key on two actions of a level";
  }
}

// No screen may have one key on two of its actions, whatever the player changes in whatever order:
// a level's steering and the showroom's turning share A and D, but an exchange must never hand a key
// to an action where another action of its screens has it.
bool one_action_per_key_on_each_screen(std::string& why) {
  for (uint8_t screen : {uint8_t(kInLevel), uint8_t(kInShowroom)}) {
    for (size_t k = 1; k < size_t(Key::Count); ++k) {
      std::string holders;
      int n = 0;
      for (size_t i = 0; i < size_t(Action::Count); ++i) {
        const Binding& b = KeyBindings::get(Action(i));
        if ((KeyBindings::screens(Action(i)) & screen) && (b.keys[0] == Key(k) || b.keys[1] == Key(k))) {
          ++n;
          holders += std::string(" ") + KeyBindings::name(Action(i));
        }
      }
      if (n > 1) {
        why = std::string(key_name(Key(k))) + " on" + holders;
        return false;
      }
    }
  }
  for (size_t i = 0; i < size_t(Action::Count); ++i)
    if (KeyBindings::get(Action(i)).keys[0] == Key::Unknown) {
      why = std::string(KeyBindings::name(Action(i))) + " has no key";
      return false;
    }
  return true;
}

TEST_F(KeyBindingsTest, TheShowroomTurnsByItsOwnEntriesThatShareKeysOnlyWithOtherScreens) {
  std::string why;
  ASSERT_TRUE(one_action_per_key_on_each_screen(why)) << "the defaults: " << why;
  EXPECT_EQ(KeyBindings::get(Action::ShowroomLeft).keys[0], Key::A);
  EXPECT_EQ(KeyBindings::get(Action::ShowroomRight).keys[0], Key::D);
  EXPECT_EQ(KeyBindings::get(Action::ShowroomUp).keys[0], Key::W);
  EXPECT_EQ(KeyBindings::get(Action::ShowroomDown).keys[0], Key::S);
  EXPECT_EQ(KeyBindings::get(Action::SteerLeft).keys[1], Key::A) << "and a level still steers by A";

  struct Case {
    const char* what;
    Action action;
    Key key;
    Action refused_by;  // Count: taken
    std::vector<std::pair<Action, Binding>> after;
  };
  using A = Action;
  using K = Key;
  const Case cases[] = {
      {"a free key",
       A::ShowroomLeft,
       K::J,
       A::Count,
       {{A::ShowroomLeft, {{K::J, K::Unknown}}}, {A::SteerLeft, {{K::Left, K::A}}}}},
      {"the other turn's key: the two exchange",
       A::ShowroomLeft,
       K::D,
       A::Count,
       {{A::ShowroomLeft, {{K::D, K::Unknown}}},
        {A::ShowroomRight, {{K::A, K::Unknown}}},
        {A::SteerRight, {{K::Right, K::D}}}}},
      {"a level's key only: shared, as A is",
       A::ShowroomUp,
       K::H,
       A::Count,
       {{A::ShowroomUp, {{K::H, K::Unknown}}}, {A::Horn, {{K::H, K::Unknown}, PadButton::DPadUp}}}},
      {"the previous car's key: refused, as A steers in a level",
       A::ShowroomLeft,
       K::Q,
       A::IndicatorLeft,
       {{A::ShowroomLeft, {{K::A, K::Unknown}}}, {A::IndicatorLeft, {{K::Q, K::Unknown}, PadButton::LeftShoulder}}}},
      {"the menus' confirm: refused",
       A::ShowroomDown,
       K::Return,
       A::Confirm,
       {{A::ShowroomDown, {{K::S, K::Unknown}}}}},
      {"an action of both screens takes A from both",
       A::IndicatorLeft,
       K::A,
       A::Count,
       {{A::IndicatorLeft, {{K::A, K::Unknown}, PadButton::LeftShoulder}},
        {A::SteerLeft, {{K::Left, K::Q}}},
        {A::ShowroomLeft, {{K::Q, K::Unknown}}}}},
      {"a level's action leaves the showroom's A alone",
       A::Horn,
       K::A,
       A::Count,
       {{A::Horn, {{K::A, K::Unknown}, PadButton::DPadUp}},
        {A::SteerLeft, {{K::Left, K::H}}},
        {A::ShowroomLeft, {{K::A, K::Unknown}}}}},
      {"home, on a level's key",
       A::Home,
       K::X,
       A::Count,
       {{A::Home, {{K::X, K::Unknown}, PadButton::X}}, {A::Hazard, {{K::M, K::Unknown}, PadButton::Back}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KeyBindings::reset();
    const uint32_t version = KeyBindings::version();
    EXPECT_EQ(KeyBindings::taken_by(c.action, c.key), c.refused_by);
    EXPECT_EQ(KeyBindings::set_key(c.action, c.key), c.refused_by == Action::Count);
    EXPECT_EQ(KeyBindings::version() != version, c.refused_by == Action::Count) << "hints redraw on a change only";
    for (const auto& [a, b] : c.after) {
      EXPECT_EQ(KeyBindings::get(a).keys, b.keys) << KeyBindings::name(a);
      EXPECT_EQ(KeyBindings::get(a).pad, b.pad) << KeyBindings::name(a);
    }
    EXPECT_TRUE(one_action_per_key_on_each_screen(why)) << why;
  }
}

TEST_F(KeyBindingsTest, NoSequenceOfChangesPutsOneKeyOnTwoActionsOfAScreen) {
  uint32_t state = 12345u;
  auto next = [&state](uint32_t n) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % n;
  };
  // The letters, digits, arrows and the keys the defaults use: most changes land on a taken key.
  const Key pool[] = {Key::A,    Key::D,      Key::W,      Key::S,  Key::Q,     Key::E,        Key::Up,
                      Key::Left, Key::Return, Key::Escape, Key::M,  Key::X,     Key::H,        Key::J,
                      Key::K,    Key::Num1,   Key::F1,     Key::F9, Key::Space, Key::LeftShift};
  std::string why;
  int refused = 0, taken = 0;
  for (int step = 0; step < 3000; ++step) {
    const Action a = Action(next(uint32_t(Action::Count)));
    const Key k = pool[next(uint32_t(std::size(pool)))];
    (KeyBindings::set_key(a, k) ? taken : refused)++;
    ASSERT_TRUE(one_action_per_key_on_each_screen(why))
        << "step " << step << ": " << KeyBindings::name(a) << " to " << key_name(k) << ": " << why;
  }
  EXPECT_GT(refused, 0);
  EXPECT_GT(taken, 1000);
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
  // Written by hand or by another build: a key the table refuses is logged and the default kept too.
  prefs->set_string("Binding_showroom_left", "q");
  prefs->set_string("Binding_showroom_right", "l");
  KeyBindings::load(*prefs);
  EXPECT_EQ(KeyBindings::get(Action::Horn).keys[0], Key::H);
  EXPECT_EQ(KeyBindings::get(Action::Lights).keys[0], Key::L);
  EXPECT_EQ(KeyBindings::get(Action::ShowroomLeft).keys[0], Key::A);
  EXPECT_EQ(KeyBindings::get(Action::ShowroomRight).keys[0], Key::L) << "the showroom may share a level's key";
  EXPECT_EQ(KeyBindings::get(Action::Lights).keys[0], Key::L);
  bool logged = false, refused = false;
  for (auto& l : log_lines()) {
    logged = logged || l.text.find("Binding_horn: 'banana' is not a key") != std::string::npos;
    refused = refused || l.text.find("Binding_showroom_left: 'q' is indicator_left's") != std::string::npos;
  }
  EXPECT_TRUE(logged);
  EXPECT_TRUE(refused);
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
