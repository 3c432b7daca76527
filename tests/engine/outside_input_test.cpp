// What arrives from outside the program: text that is not UTF-8, files that are folders or too
// large, sounds that would not fit in memory, saved keys of the wrong type, the log's own file.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "engine/audio_clip.h"
#include "engine/engine.h"
#include "engine/file_read.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/prefs_store.h"
#include "engine/ref.h"
#include "engine/utf8.h"
#include "tests/test_dir.h"

namespace fs = std::filesystem;

namespace ks {
namespace {

class OutsideInput : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testing::fresh_test_dir("ks_outside");
    log_reset();
    log_set_stderr(false);
  }
  void TearDown() override {
    log_open_file("/dev/null", {0, 1u << 20});
    log_set_stderr(true);
    log_reset();
    fs::remove_all(dir);
  }
  static std::vector<std::string> lines_with(std::string_view part) {
    std::vector<std::string> out;
    for (const auto& l : log_lines())
      if (l.text.find(part) != std::string::npos) out.push_back(l.text);
    return out;
  }
  fs::path dir;
};

TEST(Utf8, InvalidBytesBecomeReplacementCharacters) {
  struct Case {
    std::string in, out;
  };
  const std::string r = "\xEF\xBF\xBD";
  const Case cases[] = {
      {"plain", "plain"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x9A\x97", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x9A\x97"},  // 2, 3 and 4 bytes
      {"\xff", r},
      {"a\xC3", "a" + r},                   // cut short at the end
      {"\xC0\xAF", r + r},                  // overlong '/'
      {"\xED\xA0\x80", r + r + r},          // a surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
      {"\x80x", r + "x"},                   // a lone continuation byte
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(valid_utf8(c.in), c.out);
    EXPECT_TRUE(is_valid_utf8(valid_utf8(c.in)));
    EXPECT_EQ(is_valid_utf8(c.in), c.in == c.out);
  }
}

TEST_F(OutsideInput, LogLinesAreValidUtf8WhereverTheyCameFrom) {
  log_warning("no object at '{}'", std::string("Canvas/\xff\xfe"));
  const auto lines = log_lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "no object at 'Canvas/\xEF\xBF\xBD\xEF\xBF\xBD'");
}

// The dump's copy of the log stays bounded over a long session; the newest lines are kept.
TEST_F(OutsideInput, TheKeptLinesOfALongRunStayBounded) {
  for (int i = 0; i < 120000; ++i) log_info("line {}", i);
  const auto lines = log_lines();
  EXPECT_LE(lines.size(), 50000u);
  EXPECT_GE(lines.size(), 40000u);
  EXPECT_EQ(lines.back().text, "line 119999");
}

TEST_F(OutsideInput, FilesThatCannotBeReadSayWhyAndNeverThrow) {
  fs::create_directories(dir / "folder.wav");
  std::ofstream(dir / "big.bin") << std::string(2048, 'x');
  std::ofstream(dir / "ok.bin") << "abc";
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  struct Case {
    const char* name;
    size_t limit;
    const char* says;  // empty: reads
  };
  const Case cases[] = {
      {"folder.wav", 1024, "folder"},
      {"big.bin", 1024, "larger than 1 KiB"},
      {"missing", 1024, "No such file"},
      {"fifo", 1024, "not a regular file"},
      {"ok.bin", 1024, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes;
    const auto err = read_file_bytes(dir / c.name, c.limit, bytes);
    if (*c.says == '\0') {
      EXPECT_FALSE(err);
      EXPECT_EQ(bytes.size(), 3u);
    } else {
      ASSERT_TRUE(err);
      EXPECT_NE(err->find(c.says), std::string::npos) << *err;
      EXPECT_TRUE(bytes.empty());
    }
  }
}

// An 8-bit mono WAV at `rate` with `data_bytes` of silence.
std::vector<uint8_t> wav(uint32_t rate, uint32_t data_bytes) {
  std::vector<uint8_t> b;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
  };
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(t[i]));
  };
  tag("RIFF");
  u32(36 + data_bytes);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate);
  u16(1);
  u16(8);
  tag("data");
  u32(data_bytes);
  b.reserve(b.size() + data_bytes);
  for (uint32_t i = 0; i < data_bytes; ++i) b.push_back(128);
  return b;
}

// A 3 MB sound at 1000 Hz is 50 minutes, half a gigabyte once at the mixer's rate: refused before
// decoding. A sound file that is a folder plays as silence with one line naming it.
TEST_F(OutsideInput, SoundsThatCannotPlayAreSilentWithOneLine) {
  const auto long_clip = wav(1000, 3'000'000);
  EXPECT_THROW(decode_wav(long_clip, "long", "long.wav"), AudioError);
  try {
    decode_wav(long_clip, "long", "long.wav");
  } catch (const AudioError& e) {
    EXPECT_NE(std::string(e.what()).find("long.wav: 3000 s long; sounds may last at most 600 s"), std::string::npos)
        << e.what();
  }
  const auto short_clip = wav(22050, 22050);
  EXPECT_EQ(decode_wav(short_clip, "short", "short.wav").frames(), kAudioRate);

  fs::create_directories(dir / "horn.wav");
  ClipLibrary lib(dir);
  const AudioClip* got = nullptr;
  EXPECT_NO_THROW(got = lib.get("horn"));
  EXPECT_EQ(got, nullptr);
  EXPECT_EQ(lib.get("horn"), nullptr);
  const auto lines = lines_with("sound 'horn' not loaded");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("horn.wav"), std::string::npos) << lines[0];
}

// Last few runs kept, and a run's own file rotated once it passes its size.
TEST_F(OutsideInput, TheLogFileKeepsTheLastRunsAndRotatesBySize) {
  const fs::path log = dir / "kerbside.log";
  for (int run = 1; run <= 6; ++run) {
    log_open_file(log, {3, 1u << 20});
    log_info("run {}", run);
  }
  auto first_line = [](const fs::path& p) {
    std::ifstream in(p);
    std::string l;
    std::getline(in, l);
    return l;
  };
  EXPECT_EQ(first_line(log), "[info] run 6");
  EXPECT_EQ(first_line(dir / "kerbside.log.1"), "[info] run 5");
  EXPECT_EQ(first_line(dir / "kerbside.log.3"), "[info] run 3");
  EXPECT_FALSE(fs::exists(dir / "kerbside.log.4"));

  const fs::path chatty = dir / "chatty.log";
  log_open_file(chatty, {2, 4096});
  for (int i = 0; i < 1000; ++i) log_info("line {} of a chatty run", i);
  EXPECT_LE(fs::file_size(chatty), 4096u + 200u);
  EXPECT_LE(fs::file_size(dir / "chatty.log.2"), 4096u + 200u);
  EXPECT_FALSE(fs::exists(dir / "chatty.log.3"));
}

TEST_F(OutsideInput, AKeyOfTheWrongTypeReadsAsAbsentWithOneLineAndStaysSaved) {
  const fs::path file = dir / "prefs.sqlite";
  {
    auto store = PrefsStore::open(file);
    store->set_string("Mode1", "5");
    store->set_float("Points", 2.5f);
  }
  auto store = PrefsStore::open(file);
  EXPECT_EQ(store->get_int("Mode1"), 0);
  EXPECT_EQ(store->get_int("Mode1"), 0);
  EXPECT_EQ(store->get_string("Points", "none"), "none");
  EXPECT_EQ(lines_with("\"Mode1\" holds a text, not an integer; reading 0 and leaving the saved value as it is").size(),
            1u);
  EXPECT_EQ(lines_with("\"Points\" holds a float, not a text").size(), 1u);
  store.reset();
  store = PrefsStore::open(file);
  EXPECT_EQ(store->get_string("Mode1"), "5");
}

TEST_F(OutsideInput, PositionsAndStickValuesThatAreNoNumberAreDropped) {
  // A NaN from a driver or a script once reached the car's steering through the on-screen wheel and
  // turned its body into NaN for the rest of the run.
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  for (const Vec2 bad : {Vec2(nan, 10), Vec2(10, nan), Vec2(inf, 10), Vec2(10, -inf)}) {
    SCOPED_TRACE(::testing::Message() << bad.x << ", " << bad.y);
    Input in;
    in.set_pointer_position({100, 200});
    in.set_touch(1, {300, 400}, TouchPhase::Began);
    in.set_pad_axis(PadAxis::LeftX, 0.5f);
    in.begin_frame();

    in.set_pointer_position(bad);
    in.add_mouse_motion(bad);
    in.set_touch(1, bad, TouchPhase::Moved);
    in.set_touch(2, bad, TouchPhase::Began);
    in.set_pad_axis(PadAxis::LeftX, bad.x == 10 ? bad.y : bad.x);

    EXPECT_EQ(in.pointer_position(), Vec2(100, 200));
    EXPECT_EQ(in.axis("Mouse X"), 0.0f);
    EXPECT_EQ(in.axis("Mouse Y"), 0.0f);
    ASSERT_EQ(in.touches().size(), 1u);
    EXPECT_EQ(in.touches()[0].position, Vec2(300, 400));
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Stationary);
    EXPECT_EQ(in.pad_axis(PadAxis::LeftX), 0.0f) << "no number reads as the stick at rest";
  }
}

class Probe : public Component {};

TEST_F(OutsideInput, ACallbackHeldByHandleIsDroppedOnceItsComponentIsGone) {
  Engine e;
  e.load_scene_now(e.register_scene("S", [](Scene& s) {
    s.create("Keeper").add_component<Probe>();
    s.create("Other").add_component<Probe>();
  }));
  GameObject* keeper = e.find_path("//Keeper");
  ASSERT_NE(keeper, nullptr);
  int runs = 0;
  auto fn = while_alive(*keeper->components()[0], [&runs] { ++runs; });
  fn();
  EXPECT_EQ(runs, 1);
  e.destroy(*keeper);
  e.frame(1.0f / 60.0f);
  fn();
  EXPECT_EQ(runs, 1) << "ran after its component was destroyed";
}

}  // namespace
}  // namespace ks
