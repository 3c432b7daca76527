// The device and application layer: which addresses may be opened, memory, vibration, frame pacing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/device.h"
#include "engine/engine.h"
#include "engine/log.h"

namespace ks {
namespace {

class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_reset();
    log_set_stderr(false);
    device::reset();
    // The opener records instead of launching a browser. It captures this fixture, so it must not
    // be called after the fixture is gone.
    device::set_url_opener([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
  }
  void TearDown() override {
    device::reset();
    log_set_stderr(true);
  }
  // Compares whole lines, so a message that merely contains the text does not count.
  bool logged(const std::string& text) const {
    for (auto& l : log_lines())
      if (l.text == text) return true;
    return false;
  }
  // The device functions take no engine argument yet reach this one, so it has to exist while they
  // are used.
  Engine e;
  std::vector<std::string> opened;
};

TEST_F(DeviceTest, OnlyHttpAndHttpsAddressesWithoutSpacesOpen) {
  struct Case {
    const char* url;
    bool opens;
  };
  const Case cases[] = {
      {"https://play.example.com/store/apps/details?id=com.example.game", true},
      {"http://example.com", true},
      {"HTTPS://Example.com/a#b", true},
      {"http://user@example.com:8080/x", true},
      {"", false},
      {"ftp://", false},
      {"ftp://example.com/file", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"http://a b", false},
      {"http://", false},
      {"https:///path", false},
      {"http:example.com", false},
      {" http://example.com", false},
      {"http://example.com/\n--help", false},
      {"http://example.com/\x7f", false},
      {"https://example.com\t", false},
      {"http://user@/x", false},
      {"http://:80/", false},
      {"xhttp://example.com", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    opened.clear();
    EXPECT_EQ(device::is_openable_url(c.url), c.opens);
    EXPECT_EQ(device::open_url(c.url), c.opens);
    EXPECT_EQ(opened.size(), c.opens ? 1u : 0u);
    if (c.opens) {
      EXPECT_EQ(opened[0], c.url);
    }
  }
  // A refused address is logged with its control characters masked.
  EXPECT_TRUE(
      logged("open_url: refused 'http://example.com/?--help': only http and https addresses without spaces open"));
}

TEST_F(DeviceTest, MemoryComesFromMeminfoUnlessSet) {
  // Kilobytes are divided by 1024: 3072000 / 1024 = 3000. The line may come anywhere in the text,
  // with spaces or a tab after the colon; a missing line or a value that is no number gives 0.
  EXPECT_EQ(device::parse_meminfo_mb("MemTotal:        3072000 kB\nMemFree:  100 kB\n"), 3000);
  EXPECT_EQ(device::parse_meminfo_mb("MemFree:  100 kB\nMemTotal:\t16384 kB"), 16);
  EXPECT_EQ(device::parse_meminfo_mb("MemFree: 100 kB\n"), 0);
  EXPECT_EQ(device::parse_meminfo_mb("MemTotal: lots\n"), 0);
  EXPECT_GT(device::memory_mb(), 0);  // this machine's own /proc/meminfo
  device::set_memory_mb(3001);
  EXPECT_EQ(device::memory_mb(), 3001);
  // Zero removes the override, so the value is read from the system again.
  device::set_memory_mb(0);
  EXPECT_NE(device::memory_mb(), 3001);
}

TEST_F(DeviceTest, VibrationIsLoggedAndFeltThroughTheRumbleHook) {
  EXPECT_FALSE(device::vibration_supported());  // a desktop without a rumbling controller
  // Mobile counts as supported by itself. On the desktop support depends on the flag that is set
  // further down.
  e.set_platform(Platform::Mobile);
  EXPECT_EQ(device::platform(), Platform::Mobile);
  EXPECT_TRUE(device::vibration_supported());
  e.set_platform(Platform::Desktop);
  device::set_vibration_supported(true);  // the window found a controller that rumbles
  EXPECT_TRUE(device::vibration_supported());
  int felt = 0;
  // Called before a hook exists, so it is logged but not felt. That is why two log lines go with
  // one felt pulse.
  device::vibrate();
  device::set_rumble_hook([&] { ++felt; });
  device::vibrate();
  EXPECT_EQ(felt, 1);
  int lines = 0;
  for (auto& l : log_lines()) lines += l.text == "vibrate";
  EXPECT_EQ(lines, 2);
}

TEST_F(DeviceTest, SettingsReachTheEngineAndReportsComeFromTheWindow) {
  EXPECT_EQ(device::screen_refresh_rate(), 60);
  device::set_screen_refresh_rate(144);
  EXPECT_EQ(device::screen_refresh_rate(), 144);
  // These setters write straight into the engine's public fields, with no frame needed in between.
  device::set_target_frame_rate(device::screen_refresh_rate());
  device::set_vsync_count(0);
  device::set_never_sleep(true);
  EXPECT_EQ(e.target_frame_rate, 144);
  EXPECT_EQ(e.vsync_count, 0);
  EXPECT_TRUE(e.never_sleep);
  EXPECT_TRUE(device::internet_reachable());
  device::set_internet_reachable(false);
  EXPECT_FALSE(device::internet_reachable());
  EXPECT_FALSE(e.quit_requested());
  device::quit();
  EXPECT_TRUE(e.quit_requested());
}

}  // namespace
}  // namespace ks
