// Sound: WAV decoding, the clip library, the mixer's voices, the null backend and the AudioSource
// component. Clips made in code hold constant levels or ramps, all whole numbers of the stored
// sample's step, so a mixed frame says exactly which voices sounded and where they were.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets.h"
#include "engine/audio_backend.h"
#include "engine/audio_clip.h"
#include "engine/audio_listener.h"
#include "engine/audio_mixer.h"
#include "engine/audio_source.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/object.h"

namespace fs = std::filesystem;
using namespace ks;

namespace {

// ---- helpers -----------------------------------------------------------------------------------

void put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(uint8_t(v & 0xff));
  b.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
  put16(b, uint16_t(v & 0xffff));
  put16(b, uint16_t(v >> 16));
}
// Byte by byte: g++ 12 takes a range insert here for an overflow (-Wstringop-overflow) when inlined.
void put_tag(std::vector<uint8_t>& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(tag[i]));
}

// The defaults make plain 16-bit mono PCM, so make_wav({}, ...) gives a valid file. The test
// tables fill this by position as {format, channels, rate, bits}; reordering the fields would
// change their meaning.
struct WavFormat {
  uint16_t format = 1;
  uint16_t channels = 1;
  uint32_t rate = 44100;
  uint16_t bits = 16;
};

// A WAV file in memory; channel c of frame i holds sample(i, c) in -1..1.
template <class F>
std::vector<uint8_t> make_wav(const WavFormat& s, int frames, F sample, bool extra_chunk = false) {
  // Samples are encoded before any header is written because the data chunk states its size ahead
  // of its contents.
  std::vector<uint8_t> data;
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < s.channels; ++c) {
      const double v = sample(i, c);
      // 8-bit WAV samples are unsigned around 128, so -1, 0 and 1 become 1, 128 and 255. Any other
      // depth is written as signed 16-bit, even under a header that says 24 or 32; the cases with
      // such headers expect an error about the format fields.
      if (s.bits == 8)
        data.push_back(uint8_t(std::lround(v * 127.0 + 128.0)));
      else
        put16(data, uint16_t(int16_t(std::lround(v * 32767.0))));
    }
  std::vector<uint8_t> b;
  put_tag(b, "RIFF");
  put32(b, 0);  // patched below
  put_tag(b, "WAVE");
  if (extra_chunk) {  // an odd-sized chunk before the format: readers must skip it and its pad byte
    put_tag(b, "LIST");
    // The size is 3 although four bytes follow, since RIFF leaves the pad byte out of the count. A
    // reader that moves on by 3 would land on the zero and misread the "fmt " tag.
    put32(b, 3);
    b.insert(b.end(), {'a', 'b', 'c', 0});
  }
  put_tag(b, "fmt ");
  put32(b, 16);
  put16(b, s.format);
  put16(b, s.channels);
  put32(b, s.rate);
  // Bytes per second, then bytes per frame below: 16-bit stereo at 22050 Hz gives 88200 and 4.
  put32(b, s.rate * s.channels * (s.bits / 8));
  put16(b, uint16_t(s.channels * (s.bits / 8)));
  put16(b, s.bits);
  put_tag(b, "data");
  put32(b, uint32_t(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  // The RIFF size leaves out its own tag and size field, 8 bytes. Ten mono 16-bit frames make a
  // 64-byte file without the extra chunk, so 56 is written over the placeholder at bytes 4 to 7.
  const uint32_t riff = uint32_t(b.size() - 8);
  for (int k = 0; k < 4; ++k) b[4 + size_t(k)] = uint8_t(riff >> (8 * k));
  return b;
}

// A constant level; the levels the tests pick are whole steps (binary fractions), so sums of them
// mix exactly.
AudioClip dc_clip(std::string name, float level, int frames) {
  EXPECT_EQ(float(sample_of_level(level)) * kSampleStep, level) << "a fixture level must be a whole step";
  return AudioClip::from_levels(std::move(name), std::vector<float>(size_t(frames), level));
}

// One ramp step a frame: frame i holds i / 1024, so a mixed value tells the voice's position.
constexpr float kRampStep = 1.0f / 1024.0f;
AudioClip ramp_clip(std::string name, int frames) {
  std::vector<float> levels;
  for (int i = 0; i < frames; ++i) levels.push_back(float(i) * kRampStep);
  return AudioClip::from_levels(std::move(name), levels);
}

// Mixes frames and returns the left channel (the right one must match it: the mix is mono).
std::vector<float> render(AudioMixer& m, int frames) {
  // The buffer starts at a level far outside full scale, so a frame the mixer failed to write
  // stands out from real silence.
  std::vector<float> out(2 * size_t(frames), 99.0f);
  // Mixing moves the voices on, so render is not a peek: two calls of render(m, 1) return
  // consecutive frames. Commands given since the last mix take effect here too.
  m.mix(out.data(), frames);
  std::vector<float> left(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    // EXPECT and not ASSERT, because gtest's fatal assertions return without a value and don't
    // compile in a function that returns one.
    EXPECT_EQ(out[2 * size_t(i)], out[2 * size_t(i) + 1]) << "frame " << i;
    left[size_t(i)] = out[2 * size_t(i)];
  }
  return left;
}

void write_file(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream f(p, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

int count_lines_containing(std::string_view needle) {
  int n = 0;
  // Counts lines and not matches: a line holding the needle twice adds one.
  for (const LogLine& l : log_lines()) n += l.text.find(needle) != std::string::npos ? 1 : 0;
  return n;
}

// The log outlives a single test, so it is emptied on both sides of each one; line counts then
// cover that test's messages alone. Derived fixtures that override SetUp or TearDown must call
// these.
class QuietLog : public ::testing::Test {
 protected:
  void SetUp() override {
    log_reset();
    log_set_stderr(false);
  }
  void TearDown() override {
    log_set_stderr(true);
    log_reset();
  }
};

// ---- WAV decoding ------------------------------------------------------------------------------

struct DecodeCase {
  const char* what;
  WavFormat format;
  int frames;
};
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.what; }

class WavDecode : public ::testing::TestWithParam<DecodeCase> {};

// A ramp on the left channel and its half on the right: after averaging and linear resampling the
// clip must still be the ramp at 3/4 height, sampled at the new rate. Linear interpolation is exact
// on a ramp, so only quantisation error is allowed.
TEST_P(WavDecode, DownmixesAndResamplesToTheDeviceRate) {
  const DecodeCase& c = GetParam();
  auto ramp = [&](int i, int ch) { return (ch == 0 ? 1.0 : 0.5) * (double(i) / c.frames - 0.5); };
  const auto bytes = make_wav(c.format, c.frames, ramp, true);
  const AudioClip clip = decode_wav(bytes, "t", "mem.wav");

  const double step = double(c.format.rate) / kAudioRate;
  EXPECT_EQ(clip.frames(), std::lround(c.frames / step));
  EXPECT_EQ(wav_frames(bytes, "mem.wav"), clip.frames()) << "the length known before decoding";
  EXPECT_NEAR(clip.length(), double(c.frames) / c.format.rate, 1.0 / kAudioRate);
  const double tolerance = c.format.bits == 8 ? 1.5 / 128.0 : 2.0 / 32768.0;
  const double gain = c.format.channels == 2 ? 0.75 : 1.0;
  for (int i = 0; i < clip.frames(); i += 7) {
    const double pos = std::min(i * step, double(c.frames - 1));
    EXPECT_NEAR(clip.level(i), gain * (pos / c.frames - 0.5), tolerance) << c.what << " frame " << i;
  }
}

// Covers a rate that needs no resampling, rates below and above it, both depths and both channel
// counts. The last argument names each test from `what`, so these strings must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Formats, WavDecode,
                         ::testing::Values(DecodeCase{"mono16_44100", {1, 1, 44100, 16}, 4410},
                                           DecodeCase{"stereo16_22050", {1, 2, 22050, 16}, 2205},
                                           DecodeCase{"mono8_11025", {1, 1, 11025, 8}, 1000},
                                           DecodeCase{"stereo8_48000", {1, 2, 48000, 8}, 4800},
                                           DecodeCase{"mono16_96000", {1, 1, 96000, 16}, 9600}),
                         [](const auto& info) { return std::string(info.param.what); });

// A clip keeps 16-bit samples: a 16-bit mono file at the device rate (every shipped sound) is kept
// sample for sample, 8-bit samples become whole multiples of 256, and a stereo frame keeps the
// mean of its channels rounded to the nearest step.
TEST(WavSamples, SixteenBitMonoIsKeptExactlyAndOtherLayoutsToTheNearestStep) {
  struct Case {
    const char* what;
    WavFormat format;
    std::vector<std::vector<double>> frames;  // per frame, per channel, as written
    std::vector<int16_t> expect;
  };
  const double s16 = 1.0 / 32767.0;  // make_wav writes 16-bit values as lround(v * 32767)
  const Case cases[] = {
      {"mono16",
       {1, 1, 44100, 16},
       {{-32767 * s16}, {-1 * s16}, {0.0}, {1 * s16}, {12345 * s16}, {32767 * s16}},
       {-32767, -1, 0, 1, 12345, 32767}},
      {"mono8", {1, 1, 44100, 8}, {{-128.0 / 127.0}, {0.0}, {1.0}}, {-32768, 0, 127 * 256}},
      {"stereo16",
       {1, 2, 44100, 16},
       {{1 * s16, 2 * s16}, {-1 * s16, -2 * s16}, {100 * s16, -100 * s16}, {32767 * s16, 32767 * s16}},
       {2, -2, 0, 32767}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto bytes =
        make_wav(c.format, int(c.frames.size()), [&](int i, int ch) { return c.frames[size_t(i)][size_t(ch)]; });
    const AudioClip clip = decode_wav(bytes, "t", "mem.wav");
    EXPECT_EQ(clip.samples, c.expect);
    for (int i = 0; i < clip.frames(); ++i) EXPECT_EQ(clip.level(i), float(c.expect[size_t(i)]) / 32768.0f);
  }
}

// Levels made in code: rounded to the nearest step, held within the 16-bit range.
TEST(WavSamples, LevelsBecomeTheNearestSampleWithinRange) {
  struct Case {
    float level;
    int16_t expect;
  };
  const Case cases[] = {{0.0f, 0},         {0.5f, 16384},      {-0.5f, -16384},     {1.0f, 32767},
                        {-1.0f, -32768},   {7.0f, 32767},      {-7.0f, -32768},     {0.1f, 3277},
                        {1.4f / 32768, 1}, {1.6f / 32768, 2},  {-1.6f / 32768, -2}, {std::nanf(""), 0},
                        {INFINITY, 32767}, {-INFINITY, -32768}};
  for (const Case& c : cases) EXPECT_EQ(sample_of_level(c.level), c.expect) << "level " << c.level;
  const float levels[] = {0.25f, -1.0f, 2.0f};
  const AudioClip clip = AudioClip::from_levels("made", levels);
  EXPECT_EQ(clip.name, "made");
  EXPECT_EQ(clip.samples, (std::vector<int16_t>{8192, -32768, 32767}));
}

struct BadCase {
  const char* what;
  std::vector<uint8_t> bytes;
  const char* reason;  // a word the error must contain
};
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.what; }

std::vector<BadCase> bad_cases() {
  // Each bad file starts from ten valid frames and has one thing wrong, so the expected word shows
  // which check caught it.
  auto good = [](WavFormat s) { return make_wav(s, 10, [](int, int) { return 0.25; }); };
  std::vector<BadCase> cases;
  cases.push_back({"empty", {}, "RIFF"});
  // Thirteen bytes, one more than the RIFF header needs, so the tag is wrong and not the length.
  std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'};
  cases.push_back({"text", text, "RIFF"});
  cases.push_back({"float_samples", good({3, 1, 44100, 32}), "PCM"});
  cases.push_back({"24_bit", good({1, 1, 44100, 24}), "24-bit"});
  cases.push_back({"six_channels", good({1, 6, 44100, 16}), "channels"});
  cases.push_back({"zero_rate", good({1, 1, 0, 16}), "rate"});
  auto truncated = good({1, 1, 44100, 16});
  // Leaves 15 of the 20 sample bytes that the data chunk still declares.
  truncated.resize(truncated.size() - 5);
  cases.push_back({"truncated_data", truncated, "past the end"});
  auto no_data = good({1, 1, 44100, 16});
  no_data.resize(12 + 8 + 16);  // RIFF header and the format chunk only
  cases.push_back({"no_data", no_data, "no data"});
  std::vector<uint8_t> no_fmt(good({1, 1, 44100, 16}));
  // Cuts the 24 bytes of the format chunk right after the 12-byte RIFF header, so the data chunk
  // comes first. The RIFF size keeps its old value here and in the two cases above, yet the
  // expected reason is about the chunks.
  no_fmt.erase(no_fmt.begin() + 12, no_fmt.begin() + 12 + 8 + 16);
  cases.push_back({"no_format", no_fmt, "no format"});
  return cases;
}

class WavReject : public ::testing::TestWithParam<BadCase> {};

TEST_P(WavReject, ThrowsAnErrorNamingTheFileAndTheReason) {
  const BadCase& c = GetParam();
  // The check on first use and the decode on first play refuse the same files for the same reason.
  for (const bool decode : {true, false}) {
    try {
      if (decode)
        decode_wav(c.bytes, "x", "sounds/broken.wav");
      else
        wav_frames(c.bytes, "sounds/broken.wav");
      FAIL() << c.what << (decode ? " decoded" : " measured") << " without error";
    } catch (const AudioError& e) {
      const std::string msg = e.what();
      EXPECT_NE(msg.find("sounds/broken.wav"), std::string::npos) << msg;
      EXPECT_NE(msg.find(c.reason), std::string::npos) << msg;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BadFiles, WavReject, ::testing::ValuesIn(bad_cases()),
                         [](const auto& info) { return std::string(info.param.what); });

// ---- the clip library and the assets folder ----------------------------------------------------

class ClipLibraryTest : public QuietLog {
 protected:
  void SetUp() override {
    QuietLog::SetUp();
    // The process id keeps test processes running side by side out of each other's folder.
    dir = fs::temp_directory_path() / ("ks_audio_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    fs::remove_all(dir);
    QuietLog::TearDown();
  }
  fs::path dir;
};

TEST_F(ClipLibraryTest, LoadsOnFirstUseAndLogsAMissingOrBadClipOnce) {
  write_file(dir / "beep.wav", make_wav({}, 441, [](int, int) { return 0.5; }));
  write_file(dir / "junk.wav", {'n', 'o', 'p', 'e'});
  ClipLibrary lib(dir);

  const AudioClip* beep = lib.get("beep");
  ASSERT_NE(beep, nullptr);
  EXPECT_EQ(beep->name, "beep");
  EXPECT_EQ(beep->frames(), 441);
  EXPECT_EQ(lib.get("beep"), beep) << "a clip is loaded once and its address stays put";
  EXPECT_TRUE(beep->samples.empty()) << "its samples wait for its first play";

  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(lib.get("junk"), nullptr);
    EXPECT_EQ(lib.get("absent"), nullptr);
  }
  EXPECT_EQ(count_lines_containing("'junk'"), 1);
  EXPECT_EQ(count_lines_containing("'absent'"), 1);
  EXPECT_EQ(count_lines_containing("RIFF"), 1) << "the reason is in the line";

  // A clip made in code never displaces one that may be playing.
  const AudioClip* made = lib.add(dc_clip("beep", 0.125f, 10));
  EXPECT_EQ(made, beep);
  EXPECT_EQ(lib.add(dc_clip("tone", 0.125f, 10))->frames(), 10);
}

// A clip's samples are read on its first play, once, and sound as the file says; a file spoiled
// between the check and the play is one error line and silence, not a crash or a stale clip.
TEST_F(ClipLibraryTest, SamplesAreReadOnFirstPlayAndASpoiledFileIsSilent) {
  write_file(dir / "beep.wav", make_wav({}, 441, [](int, int) { return 0.5; }));
  write_file(dir / "bell.wav", make_wav({}, 441, [](int, int) { return 0.25; }));
  ClipLibrary lib(dir);
  const AudioClip* beep = lib.get("beep");
  const AudioClip* bell = lib.get("bell");
  ASSERT_NE(beep, nullptr);
  ASSERT_NE(bell, nullptr);
  write_file(dir / "bell.wav", {'g', 'o', 'n', 'e'});

  AudioMixer m;
  const SourceId main = m.add_source(), shots = m.add_source();
  m.play(main, beep, true);
  EXPECT_EQ(beep->samples.size(), 441u);
  EXPECT_TRUE(m.is_playing(main));
  m.play_one_shot(shots, bell);
  EXPECT_EQ(count_lines_containing("'bell'"), 1);
  EXPECT_EQ(bell->frames(), 0);
  EXPECT_FALSE(m.is_playing(shots));
  EXPECT_NEAR(render(m, 1)[0], 0.5f, 1.0f / 32768.0f) << "the beep alone";
  m.play(shots, bell, false);
  EXPECT_FALSE(m.is_playing(shots));
  EXPECT_EQ(count_lines_containing("'bell'"), 1) << "reported once";

  // Read once: a second play of the beep does not go back to the file.
  fs::remove(dir / "beep.wav");
  m.play_one_shot(shots, beep);
  EXPECT_NEAR(render(m, 1)[0], 1.0f, 2.0f / 32768.0f);
  EXPECT_EQ(count_lines_containing("'beep'"), 0);
}

TEST_F(ClipLibraryTest, AssetsFolderHonoursTheEnvironmentThenFallsBack) {
  ::setenv("KERBSIDE_ASSETS", dir.c_str(), 1);
  // The folder must be looked up at each call: an answer cached here would break the check below,
  // as this temporary folder holds no sounds.
  EXPECT_EQ(assets_dir(), dir);
  ::unsetenv("KERBSIDE_ASSETS");
  // Beside the executable or in the source tree: either way it holds the game's sounds.
  EXPECT_TRUE(fs::exists(assets_dir() / "sounds" / "horn.wav")) << assets_dir();
}

// Every clip the game's audio services name is shipped and decodes: mono, device rate, not silent.
TEST_F(ClipLibraryTest, ShippedClipsAllLoad) {
  const char* names[] = {"click",  "horn",       "alarm",       "engine",     "engine_start",  "checkpoint",
                         "crash",  "coin",       "hit",         "hit2",       "people_hit",    "people_hit2",
                         "typing", "jingle_win", "jingle_fail", "music_menu", "music_gameplay"};
  for (const char* n : names) {
    const AudioClip* c = clips().get(n);
    ASSERT_NE(c, nullptr) << n;
    const int frames = c->frames();
    ASSERT_TRUE(c->ready()) << n;
    EXPECT_EQ(c->frames(), frames) << n << ": the length known before reading is the length read";
    EXPECT_GT(c->length(), 0.03f) << n;
    float peak = 0.0f;
    for (int i = 0; i < c->frames(); ++i) peak = std::max(peak, std::fabs(c->level(i)));
    EXPECT_GT(peak, 0.3f) << n;
    EXPECT_LE(peak, 1.0f) << n;
  }
  EXPECT_GE(clips().get("music_menu")->length(), 8.0f);
  EXPECT_TRUE(log_lines().empty());
}

// ---- the mixer ---------------------------------------------------------------------------------

class MixerTest : public ::testing::Test {
 protected:
  // The mixer has to be declared before the id, because members are initialised in declaration
  // order and the id comes from the mixer.
  AudioMixer m;
  SourceId src = m.add_source();
};

TEST_F(MixerTest, OneShotsOverlapWhilePlayReplacesTheMainClip) {
  const AudioClip bed = dc_clip("bed", 0.125f, 10000);
  const AudioClip other = dc_clip("other", 0.0625f, 10000);
  const AudioClip coin = dc_clip("coin", 0.25f, 100);
  const AudioClip horn = dc_clip("horn", 0.375f, 50);

  m.play(src, &bed, true);
  m.play_one_shot(src, &coin);
  m.play_one_shot(src, &horn);
  auto a = render(m, 50);
  EXPECT_FLOAT_EQ(a.front(), 0.75f);
  EXPECT_FLOAT_EQ(a.back(), 0.75f);
  auto b = render(m, 50);
  EXPECT_FLOAT_EQ(b.front(), 0.375f) << "the horn ended, the coin goes on";
  EXPECT_EQ(m.active_voices(), 1);

  // A second coin while the first has 50 frames left: both play.
  m.play_one_shot(src, &coin);
  m.play_one_shot(src, &coin);
  EXPECT_FLOAT_EQ(render(m, 1)[0], 0.625f);

  // play() swaps the main clip and leaves the one-shots alone.
  m.play(src, &other, true);
  EXPECT_FLOAT_EQ(render(m, 1)[0], 0.5625f);
  EXPECT_EQ(m.active_voices(), 3);
  render(m, 200);
  EXPECT_FLOAT_EQ(render(m, 1)[0], 0.0625f);
  EXPECT_EQ(m.active_voices(), 1);
}

TEST_F(MixerTest, PlayRestartsTheMainClipFromItsStart) {
  const AudioClip ramp = ramp_clip("ramp", 1000);
  m.play(src, &ramp, false);
  render(m, 300);
  m.play(src, &ramp, false);
  EXPECT_FLOAT_EQ(render(m, 1)[0], 0.0f);
  EXPECT_FLOAT_EQ(render(m, 1)[0], kRampStep);
  EXPECT_EQ(m.active_voices(), 1) << "the restart reuses the main voice";
}

struct LevelCase {
  float source_volume;
  float one_shot_scale;
  float listener;
  float expect;  // level of a full-scale (0.5) one-shot after all gains
};

class MixerLevels : public ::testing::TestWithParam<LevelCase> {};

TEST_P(MixerLevels, SourceVolumeOneShotScaleAndListenerMultiply) {
  const LevelCase& c = GetParam();
  AudioMixer m;
  SourceId s = m.add_source();
  const AudioClip tone = dc_clip("tone", 0.5f, 100);
  m.set_volume(s, c.source_volume);
  m.set_listener_volume(c.listener);
  m.play_one_shot(s, &tone, c.one_shot_scale);
  EXPECT_NEAR(render(m, 1)[0], c.expect, 1e-6);
}

// With volume and scale both 0.5 the level is 0.5 * 0.5 * 0.5 = 0.125. The one-shot scale is not
// held to 1: a scale of 4 gives 2.0, and it is the final mix that is limited to 1. A negative
// volume becomes 0 and does not invert the wave.
INSTANTIATE_TEST_SUITE_P(Gains, MixerLevels,
                         ::testing::Values(LevelCase{1.0f, 1.0f, 1.0f, 0.5f}, LevelCase{0.5f, 1.0f, 1.0f, 0.25f},
                                           LevelCase{0.5f, 0.5f, 1.0f, 0.125f}, LevelCase{1.0f, 1.0f, 0.2f, 0.1f},
                                           LevelCase{0.0f, 1.0f, 1.0f, 0.0f},
                                           // volume is clamped to 1; a loud one-shot clips at full scale
                                           LevelCase{3.0f, 1.0f, 1.0f, 0.5f}, LevelCase{1.0f, 4.0f, 1.0f, 1.0f},
                                           LevelCase{-1.0f, 1.0f, 1.0f, 0.0f}));

TEST_F(MixerTest, VolumeChangeReachesAPlayingVoiceAndOnlyItsSource) {
  SourceId fx = m.add_source();
  const AudioClip bed = dc_clip("bed", 0.375f, 10000);
  const AudioClip click = dc_clip("click", 0.25f, 10000);
  m.play(src, &bed, true);
  m.play_one_shot(fx, &click);
  EXPECT_FLOAT_EQ(render(m, 1)[0], 0.625f);
  m.set_volume(fx, 0.0f);  // the effects slider at 0: clicks silent, music on
  EXPECT_FLOAT_EQ(render(m, 1)[0], 0.375f);
  m.set_volume(src, 0.5f);
  m.set_volume(fx, 1.0f);
  EXPECT_FLOAT_EQ(render(m, 1)[0], 0.4375f);
}

TEST_F(MixerTest, LoopWrapsAndAOneShotNeverLoops) {
  const AudioClip ramp = ramp_clip("ramp", 100);
  m.play(src, &ramp, true);
  m.play_one_shot(m.add_source(), &ramp);
  const auto out = render(m, 250);
  for (int i = 0; i < 250; ++i)
    EXPECT_FLOAT_EQ(out[size_t(i)], float(i % 100) * kRampStep + (i < 100 ? float(i) * kRampStep : 0.0f))
        << "frame " << i;
  EXPECT_TRUE(m.is_playing(src));

  // Loop switched off while playing: the clip runs to its end and stops there.
  m.set_loop(src, false);
  const auto tail = render(m, 100);
  EXPECT_FLOAT_EQ(tail[49], 99 * kRampStep);
  EXPECT_FLOAT_EQ(tail[50], 0.0f);
  EXPECT_FALSE(m.is_playing(src));
}

// Pitch is the rate a voice walks its clip: a ramp read at pitch p rises p times as fast, a one-shot
// ends in 1/p of its length, a loop's seam interpolates towards its start, and the rate applies to
// a voice already playing.
TEST_F(MixerTest, PitchScalesThePlaybackRate) {
  const AudioClip ramp = ramp_clip("ramp", 1000);
  struct Case {
    float pitch;
    int ends_after;  // frames until a one-shot of the ramp stops
  };
  for (const Case c : {Case{0.5f, 2000}, Case{1.0f, 1000}, Case{1.5f, 667}, Case{2.0f, 500}}) {
    SCOPED_TRACE(c.pitch);
    AudioMixer mx;
    const SourceId s = mx.add_source();
    mx.set_pitch(s, c.pitch);
    mx.play_one_shot(s, &ramp);
    const auto out = render(mx, 10);
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(out[size_t(i)], float(i) * c.pitch * kRampStep, 1e-6f) << "frame " << i;
    render(mx, c.ends_after - 11);
    EXPECT_EQ(mx.active_voices(), 1) << "still sounding a frame before its end";
    render(mx, 2);
    EXPECT_EQ(mx.active_voices(), 0);
  }

  const AudioClip short_ramp = ramp_clip("short", 100);
  m.set_pitch(src, 0.5f);
  m.play(src, &short_ramp, true);
  auto seam = render(m, 200);
  EXPECT_NEAR(seam[198], 99 * kRampStep, 1e-6f) << "the last sample";
  EXPECT_NEAR(seam[199], 99 * kRampStep * 0.5f, 1e-6f) << "half way from the end back to the start";
  EXPECT_NEAR(render(m, 1)[0], 0.0f, 1e-6f) << "round the seam";
  m.set_pitch(src, 2.0f);
  const auto fast = render(m, 3);
  EXPECT_NEAR(fast[1] - fast[0], 2 * kRampStep, 1e-6f) << "a playing voice takes the new rate";
  m.set_pitch(src, 100.0f);
  m.set_pitch(src, std::nanf(""));
  render(m, 10);
  EXPECT_EQ(m.active_voices(), 1) << "out-of-range pitches are clamped, not obeyed";
}

// The null device mixes nothing but still walks the voices: a pitched one reaches the same place,
// and ends on the same frame, as it would while heard, in whatever chunks the frames come.
TEST_F(MixerTest, UnheardPitchedVoicesWalkTheirClipAsHeardOnesDo) {
  const AudioClip ramp = ramp_clip("ramp", 1000);
  struct Case {
    float pitch;
    bool loop;
    int chunk;
  };
  for (const Case c : {Case{0.5f, false, 735}, Case{1.5f, false, 1}, Case{2.0f, false, 300}, Case{0.75f, true, 735},
                       Case{1.9f, true, 64}}) {
    SCOPED_TRACE(::testing::Message() << "pitch " << c.pitch << (c.loop ? " looping" : " once") << ", chunks of "
                                      << c.chunk);
    AudioMixer heard, unheard;
    const SourceId a = heard.add_source(), b = unheard.add_source();
    const auto start = [&c, &ramp](AudioMixer& mx, SourceId s) {
      mx.set_pitch(s, c.pitch);
      if (c.loop)
        mx.play(s, &ramp, true);
      else
        mx.play_one_shot(s, &ramp);
    };
    start(heard, a);
    start(unheard, b);
    for (int done = 0; done < 4000; done += c.chunk) {
      render(heard, c.chunk);
      unheard.mix(nullptr, c.chunk);
      ASSERT_EQ(heard.active_voices(), unheard.active_voices()) << "after " << done + c.chunk << " frames";
    }
    if (c.loop) {
      EXPECT_NEAR(render(unheard, 1)[0], render(heard, 1)[0], 1e-4f) << "the same place in the loop";
    }
  }
}

TEST_F(MixerTest, GlobalPauseSilencesEverythingAndResumeContinues) {
  const AudioClip ramp = ramp_clip("ramp", 1000);
  SourceId fx = m.add_source();
  m.play(src, &ramp, false);
  render(m, 30);
  m.set_paused(true);
  m.play_one_shot(fx, &ramp);  // asked for during the pause: waits for it
  for (float v : render(m, 500)) ASSERT_EQ(v, 0.0f);
  EXPECT_TRUE(m.is_playing(src)) << "a global pause is not a stop";
  EXPECT_TRUE(m.is_playing(fx));
  m.set_paused(false);
  EXPECT_FLOAT_EQ(render(m, 1)[0], 30 * kRampStep + 0.0f) << "main picks up at frame 30, the one-shot at 0";
  EXPECT_FLOAT_EQ(render(m, 1)[0], 31 * kRampStep + kRampStep);
}

TEST_F(MixerTest, SourcePauseHoldsOnlyThatSource) {
  const AudioClip ramp = ramp_clip("ramp", 1000);
  const AudioClip bed = dc_clip("bed", 0.5f, 10000);
  SourceId music = m.add_source();
  m.play(music, &bed, true);
  m.play(src, &ramp, false);
  m.play_one_shot(src, &ramp);
  render(m, 10);
  m.pause(src);
  EXPECT_FALSE(m.is_playing(src));
  EXPECT_TRUE(m.is_playing(music));
  EXPECT_FLOAT_EQ(render(m, 20)[0], 0.5f);
  m.unpause(src);
  EXPECT_TRUE(m.is_playing(src));
  EXPECT_FLOAT_EQ(render(m, 1)[0], 0.5f + 2 * 10 * kRampStep);

  // play() on a paused source restarts and unpauses it.
  m.pause(src);
  m.play(src, &ramp, false);
  EXPECT_TRUE(m.is_playing(src));
  EXPECT_FLOAT_EQ(render(m, 1)[0], 0.5f + 0.0f + 11 * kRampStep);
}

TEST_F(MixerTest, IsPlayingFollowsRequestsBeforeTheAudioThreadSeesThem) {
  const AudioClip blip = dc_clip("blip", 0.125f, 100);
  EXPECT_FALSE(m.is_playing(src));
  m.play(src, &blip, false);
  EXPECT_TRUE(m.is_playing(src)) << "not mixed yet, but asked for";
  render(m, 99);
  EXPECT_TRUE(m.is_playing(src));
  render(m, 1);
  EXPECT_FALSE(m.is_playing(src)) << "ended";
  m.play_one_shot(src, &blip);
  m.stop(src);
  EXPECT_FALSE(m.is_playing(src)) << "the stop came last";
  EXPECT_FLOAT_EQ(render(m, 1)[0], 0.0f);
  m.play(src, nullptr, false);
  EXPECT_FALSE(m.is_playing(src)) << "a null clip plays nothing";
  const AudioClip empty = AudioClip::from_levels("empty", {});
  m.play(src, &empty, true);
  EXPECT_FALSE(m.is_playing(src)) << "an empty clip plays nothing, even looped";
  render(m, 10);
  EXPECT_EQ(m.active_voices(), 0);
}

TEST_F(MixerTest, ARemovedSourceIsSilencedAndItsIdGoesStale) {
  const AudioClip bed = dc_clip("bed", 0.5f, 10000);
  m.play(src, &bed, true);
  m.play_one_shot(src, &bed);
  render(m, 10);
  const SourceId old = src;
  m.remove_source(old);
  const SourceId reused = m.add_source();
  // The slot is used again, so an id must differ in more than its index for the stale one to be
  // told apart.
  EXPECT_EQ(reused.index, old.index);
  m.play(old, &bed, true);  // stale: ignored
  EXPECT_FALSE(m.is_playing(old));
  EXPECT_FALSE(m.is_playing(reused));
  EXPECT_FLOAT_EQ(render(m, 1)[0], 0.0f);
  EXPECT_EQ(m.active_voices(), 0);
}

TEST_F(MixerTest, OneShotsPastTheVoiceLimitAreDroppedButMusicStillGetsAVoice) {
  const AudioClip click = dc_clip("click", 1.0f / 1024.0f, 1000);
  const AudioClip bed = dc_clip("bed", 0.5f, 1000);
  for (int i = 0; i < AudioMixer::kMaxVoices + 10; ++i) m.play_one_shot(src, &click);
  SourceId music = m.add_source();
  m.play(music, &bed, true);
  render(m, 1);
  EXPECT_EQ(m.active_voices(), AudioMixer::kMaxVoices);
  EXPECT_EQ(m.dropped_voices(), 10u);
  EXPECT_TRUE(m.is_playing(music));
  EXPECT_NEAR(render(m, 1)[0], 0.5f + (AudioMixer::kMaxVoices - 1) / 1024.0f, 1e-5);
}

// The audio thread mixes flat out while the game thread plays, stops and retunes sources. Nothing
// here waits on a clock: the point is that the handover loses no command and races on nothing
// (run it under the sanitizer build).
TEST_F(MixerTest, CommandsFromTheGameThreadSurviveAConcurrentMix) {
  const AudioClip bed = dc_clip("bed", 0.25f, 64);
  const AudioClip click = dc_clip("click", 1.0f / 1024.0f, 32);
  std::atomic<bool> done{false};
  std::thread device([&] {
    std::vector<float> buf(2 * 256);
    while (!done.load()) m.mix(buf.data(), 256);
  });
  std::vector<SourceId> ids;
  for (int i = 0; i < 8; ++i) ids.push_back(m.add_source());
  bool looping[8] = {};  // what the commands should leave behind: a loop runs from play to stop
  for (int round = 0; round < 20000; ++round) {
    const size_t i = size_t(round) % ids.size();
    const SourceId s = ids[i];
    switch (round % 5) {
      case 0:
        m.play(s, &bed, true);
        looping[i] = true;
        break;
      case 1: m.play_one_shot(s, &click); break;
      case 2: m.set_volume(s, float(round % 3) / 2.0f); break;
      case 3:
        m.stop(s);
        looping[i] = false;
        break;
      case 4:
        m.pause(s);
        m.unpause(s);
        break;
    }
  }
  done = true;
  device.join();
  m.mix(nullptr, 1000);  // every click is over
  int loops = 0;
  for (size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(m.is_playing(ids[i]), looping[i]) << "source " << i;
    m.set_volume(ids[i], 1.0f);
    loops += looping[i] ? 1 : 0;
  }
  EXPECT_GT(loops, 0);
  EXPECT_LT(loops, 8);
  EXPECT_FLOAT_EQ(render(m, 1)[0], 0.25f * float(loops));
  EXPECT_EQ(m.active_voices(), loops);
}

// ---- backends and the component ----------------------------------------------------------------

class AudioSourceTest : public QuietLog {
 protected:
  void SetUp() override {
    QuietLog::SetUp();
    auto b = std::make_unique<NullAudioBackend>();
    // Kept before ownership moves away. It stays usable only while this backend is installed, so a
    // test that sets another one must not call level().
    null = b.get();
    audio::set_backend(std::move(b));
    // Pause and listener volume are global and would carry over from an earlier test, such as the
    // one that leaves the listener at 0.5.
    audio::set_paused(false);
    audio::set_listener_volume(1.0f);
  }
  void TearDown() override {
    // The backend goes first: the engine and its sources are fixture members and are destroyed
    // after TearDown.
    audio::set_backend(nullptr);
    QuietLog::TearDown();
  }
  // A source on a hidden object, so fields can be set before its enable runs.
  AudioSource& make_source(const char* name, GameObject** out = nullptr) {
    GameObject& o = eng.create_object(name);
    // Has to come before the component is added; on an active object its enable would run before
    // the test had set a field.
    o.set_active(false);
    if (out) *out = &o;
    return o.add_component<AudioSource>();
  }
  // Renders one frame and so moves the voices on by one.
  float level() {
    float out[2];
    null->render(out, 1);
    return out[0];
  }

  Engine eng;
  NullAudioBackend* null = nullptr;
  // The library is shared by all tests, and adding a name again returns the first clip, so later
  // fixtures get the same pointers. The bed lasts 0.1 s and the chirp 0.01 s.
  const AudioClip* bed = clips().add(dc_clip("test_bed", 0.25f, 4410));
  const AudioClip* chirp = clips().add(dc_clip("test_chirp", 0.125f, 441));
};

TEST_F(AudioSourceTest, NullBackendRecordsEveryPlayAndTheSourceItsOwnList) {
  GameObject* obj = nullptr;
  AudioSource& hits = make_source("Hit_Sounds", &obj);
  obj->set_active(true);
  hits.clip = bed;
  hits.play();
  hits.play_one_shot(chirp);
  hits.play_one_shot(chirp, 0.5f);
  hits.play_one_shot(nullptr);  // an empty pick plays nothing and is not listed
  hits.play();

  const auto& plays = null->plays();
  // Five calls, four records: the null clip is left out of the backend's list and the source's
  // own.
  ASSERT_EQ(plays.size(), 4u);
  const bool shot[] = {false, true, true, false};
  const char* clip[] = {"test_bed", "test_chirp", "test_chirp", "test_bed"};
  for (size_t i = 0; i < plays.size(); ++i) {
    EXPECT_EQ(plays[i].source, "Hit_Sounds");
    EXPECT_EQ(plays[i].clip, clip[i]);
    EXPECT_EQ(plays[i].one_shot, shot[i]);
  }
  EXPECT_EQ(hits.played(), (std::vector<std::string>{"test_bed", "test_chirp", "test_chirp", "test_bed"}));
  nlohmann::json entry;
  hits.dump(entry);
  EXPECT_EQ(entry["played"].size(), 4u);
  EXPECT_EQ(entry["played"][1], "test_chirp");
  // No frame has been rendered, so the answer comes from the requests alone.
  EXPECT_EQ(entry["playing"], true);
}

TEST_F(AudioSourceTest, VolumeWrittenLikeAFieldReachesThePlayingVoiceAtOnce) {
  GameObject* obj = nullptr;
  AudioSource& music = make_source("BG_Musics", &obj);
  obj->set_active(true);
  music.clip = bed;
  music.loop = true;
  music.play();
  EXPECT_FLOAT_EQ(level(), 0.25f);
  music.volume = 0.0f;  // the level controller mutes the music until the seat belt is done
  EXPECT_FLOAT_EQ(level(), 0.0f);
  music.volume = 1.0f;
  // A compound assignment has to read the value and write it back through to the mixer, just as a
  // plain one does.
  music.volume -= 0.5f;
  EXPECT_FLOAT_EQ(music.volume, 0.5f);
  EXPECT_FLOAT_EQ(level(), 0.125f);
  music.volume = 7.0f;
  EXPECT_FLOAT_EQ(music.volume, 1.0f) << "reads back clamped";
  audio::set_listener_volume(0.5f);
  // The volume of 7 counts as 1, so the level is 0.25 * 1 * 0.5.
  EXPECT_FLOAT_EQ(level(), 0.125f);
}

TEST_F(AudioSourceTest, PlayOnAwakeAndHidingTheObjectStopsIt) {
  GameObject* obj = nullptr;
  AudioSource& src = make_source("Alarm", &obj);
  src.clip = bed;
  src.loop = true;
  src.play_on_awake = true;
  // The object is still hidden, so setting the flag alone must not start the clip.
  EXPECT_FALSE(src.is_playing());
  obj->set_active(true);
  EXPECT_TRUE(src.is_playing());
  obj->set_active(false);
  EXPECT_FALSE(src.is_playing());
  EXPECT_FLOAT_EQ(level(), 0.0f);
  // With the flag off, only a resumed voice could make the source play when it is shown again.
  src.play_on_awake = false;
  obj->set_active(true);
  EXPECT_FALSE(src.is_playing()) << "showing again does not resume";
  EXPECT_EQ(src.played().size(), 1u);
}

TEST_F(AudioSourceTest, NullBackendMovesTheVoicesOnInRealTime) {
  GameObject* obj = nullptr;
  AudioSource& src = make_source("Other_Musics", &obj);
  obj->set_active(true);
  src.play_one_shot(bed);  // 0.1 s
  // Five frames are 0.083 s, just short of the clip's 0.1 s.
  for (int i = 0; i < 5; ++i) audio::update(1.0f / 60.0f);
  EXPECT_TRUE(src.is_playing());
  audio::set_paused(true);
  for (int i = 0; i < 60; ++i) audio::update(1.0f / 60.0f);
  EXPECT_TRUE(src.is_playing()) << "paused audio keeps its place";
  audio::set_paused(false);
  // The sixth frame brings the total to 0.1 s: 6 * 735 = 4410 samples. Had the second spent paused
  // counted, the clip would have ended long before.
  audio::update(1.0f / 60.0f);
  EXPECT_FALSE(src.is_playing());

  // The engine's frame drives it once the system is added; game time scale does not matter.
  AudioSystem system;
  eng.add_system(&system);
  eng.set_time_scale(0.0f);
  src.play_one_shot(bed);
  // Seven frames are about 0.117 s of real time, enough to end the clip; with a time scale of 0,
  // game time has not moved at all.
  for (int i = 0; i < 7; ++i) eng.frame(1.0f / 60.0f);
  EXPECT_FALSE(src.is_playing());
  // The system is a local and the engine outlives it, so it must be taken out before the test
  // returns.
  eng.remove_system(&system);
}

}  // namespace
