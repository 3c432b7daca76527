// Cross-promotion: the media address taking the picture or the video path, the picture download's
// limits and failures, the video player stand-in, and the promotion link the menu opens.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/device.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/render_components.h"
#include "engine/ui.h"
#include "game/services/Ad_link.h"
#include "game/services/Application_Fun.h"
#include "game/services/FirebaseRemoteConfigHandler.h"
#include "game/services/adscalling.h"
#include "platform/web_picture.h"
#include "tests/platform/test_http_server.h"

namespace ks {
namespace {

namespace fs = std::filesystem;
using test::TestHttpServer;

// A BMP of w x h pixels; `claim_w` writes another width into the header only.
std::string bmp(int w, int h, int claim_w = 0) {
  const int row = (w * 3 + 3) & ~3;
  const int size = 54 + row * h;
  std::string b(size_t(size), '\0');
  auto put32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[size_t(at + i)] = char((v >> (8 * i)) & 0xff);
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, uint32_t(size));
  put32(10, 54);
  put32(14, 40);
  put32(18, uint32_t(claim_w ? claim_w : w));
  put32(22, uint32_t(h));
  b[26] = 1;
  b[28] = 24;
  for (int i = 54; i < size; ++i) b[size_t(i)] = char(0x80);
  return b;
}

class CrossPromotionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_reset();
    log_set_stderr(false);
    device::reset();
    saved_limits = picture_limits();
    dir = fs::temp_directory_path() / ("ks_promo_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    e.load_scene_now(e.register_scene("Main_Menu", [](Scene&) {}));
    switches = &e.persistent_scene().create("Remote_Config").add_component<adscalling>();
  }
  void TearDown() override {
    stop_media_downloads();
    picture_limits() = saved_limits;
    device::reset();
    fs::remove_all(dir);
    log_set_stderr(true);
  }
  std::string file_url(const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return "file://" + (dir / name).string();
  }
  struct Promo {
    Ad_link* link;
    RawImage* image;
    VideoPlayer* player;
    GameObject* holder;
  };
  Promo promo(const std::string& url) {
    switches->cross_promotion_image_video_link = url;
    GameObject& canvas = ui::make_canvas(*e.active_scene(), "Canvas");
    GameObject& holder = ui::make_rect(canvas, "AdImage", {0.5f, 0.5f}, {0, 0}, {200, 100});
    RawImage& img = holder.add_component<RawImage>();
    GameObject& screen = e.active_scene()->create("VideoScreen");
    VideoPlayer& vp = screen.add_component<VideoPlayer>();
    Ad_link& link = e.active_scene()->create("CrossPromotion").add_component<Ad_link>();
    link.rawImage = img;
    link.videoPlayer = vp;
    link.adImageObject = holder;
    return {&link, &img, &vp, &holder};
  }
  /// Runs the first frame and the 0.5 s wait, then frames until `done` (real time for the worker).
  template <class F>
  void run_until(F&& done) {
    for (int i = 0; i < 31; ++i) e.frame(1.0f / 60.0f);
    for (int i = 0; i < 600 && !done(); ++i) {
      e.frame(1.0f / 60.0f);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(done());
  }
  static int count(const std::string& part) {
    int n = 0;
    for (const auto& l : log_lines()) n += l.text.find(part) != std::string::npos;
    return n;
  }
  static bool has_error(const std::string& text) {
    for (const auto& l : log_lines())
      if (l.text == text) return l.level == LogLevel::Error;
    return false;
  }

  Engine e;
  adscalling* switches = nullptr;
  fs::path dir;
  PictureLimits saved_limits;
};

TEST(CrossPromotionRule, OnlyExactLowerCaseVideoSuffixesPlayAsVideo) {
  struct Case {
    const char* url;
    bool video;
  };
  const Case cases[] = {{"https://x.org/a.mp4", true},   {"https://x.org/a.mov", true},
                        {"https://x.org/a.webm", true},  {"https://x.org/a.MP4", false},
                        {"https://x.org/a.Webm", false}, {"https://x.org/a.mp4?x=1", false},
                        {"https://x.org/a.png", false},  {"", false}};
  for (const Case& c : cases) EXPECT_EQ(Ad_link::is_video_url(c.url), c.video) << c.url;
  EXPECT_EQ(VideoPlayer::container_of(std::string("\x1a\x45\xdf\xa3more", 8)), "webm");
  EXPECT_EQ(VideoPlayer::container_of(std::string("\0\0\0\x18"
                                                  "ftypisom",
                                                  12)),
            "mp4");
  EXPECT_EQ(VideoPlayer::container_of(std::string("\0\0\0\x14"
                                                  "ftypqt  ",
                                                  12)),
            "mov");
  EXPECT_EQ(VideoPlayer::container_of("<html>"), "");
}

TEST_F(CrossPromotionTest, APictureIsShownAndAnUpperCaseSuffixTakesThePicturePath) {
  for (const char* name : {"promo.bmp", "promo.MP4"}) {
    SCOPED_TRACE(name);
    log_reset();
    log_set_stderr(false);
    Promo p = promo(file_url(name, bmp(4, 2)));
    run_until([&] { return p.image->texture_id >= 0 || count("Image load failed") > 0; });
    EXPECT_EQ(count("Detected Image URL"), 1);
    EXPECT_EQ(count("Detected Video URL"), 0);
    auto tex = Texture::find(p.image->texture_id);
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->width(), 4);
    EXPECT_EQ(tex->height(), 2);
    EXPECT_TRUE(p.holder->active_self());
    EXPECT_EQ(p.player->phase(), VideoPlayer::Phase::Idle);
  }
}

TEST_F(CrossPromotionTest, PictureFailuresAreOneErrorAndTheImageKeepsWhatItShowed) {
  TestHttpServer server;
  server.route("/big.png", {200, bmp(40, 40), TestHttpServer::Kind::Normal, "image/bmp"});
  server.route("/wide.png", {200, bmp(2, 2, 5000), TestHttpServer::Kind::Normal, "image/bmp"});
  server.route("/text.png", {200, "<html>not here</html>", TestHttpServer::Kind::Normal, "text/html"});
  server.route("/silent.png", {200, "", TestHttpServer::Kind::Silent});
  picture_limits().max_bytes = 2000;
  picture_limits().total_timeout_ms = 400;
  struct Case {
    std::string url;
    const char* error;
  };
  const Case cases[] = {
      {server.url("/missing.png"), "Image load failed: HTTP status 404"},
      {server.url("/big.png"), "Image load failed: over the size limit of 2000 bytes"},
      {server.url("/wide.png"), "Image load failed: 5000 x 2 pixels, over the 4096-pixel side"},
      {server.url("/text.png"), "Image load failed: not a picture"},
      {server.url("/silent.png"), "Image load failed: no complete answer within 400 ms"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    log_reset();
    log_set_stderr(false);
    Promo p = promo(c.url);
    p.image->texture_id = 77;
    run_until([&] { return count("Image load failed") > 0; });
    EXPECT_EQ(count("Image load failed"), 1);
    EXPECT_EQ(count(c.error), 1);
    for (const auto& l : log_lines())
      if (l.text.rfind("Image load failed", 0) == 0) {
        EXPECT_EQ(l.level, LogLevel::Error);
      }
    EXPECT_EQ(p.image->texture_id, 77);
  }
  // Too many pixels in all, though neither side is too long.
  picture_limits().max_bytes = 1 << 20;
  picture_limits().max_pixels = 1000;
  log_reset();
  log_set_stderr(false);
  promo(server.url("/big.png"));
  run_until([&] { return count("Image load failed") > 0; });
  EXPECT_EQ(count("Image load failed: 40 x 40 pixels, over the 1000-pixel limit"), 1);
}

TEST_F(CrossPromotionTest, AnEmptyAddressHidesTheImageAtOnceAndFailsItsRequestLater) {
  Promo p = promo("");
  e.frame(1.0f / 60.0f);
  EXPECT_FALSE(p.holder->active_self());
  EXPECT_EQ(count("Detected Image URL"), 0) << "the load waits 0.5 s";
  run_until([&] { return count("Image load failed") > 0; });
  EXPECT_TRUE(has_error("Image load failed: no address to load"));
}

TEST_F(CrossPromotionTest, AVideoPreparesFromItsAddressThenPlays) {
  Promo p = promo(file_url("promo.webm", std::string("\x1a\x45\xdf\xa3", 4) + std::string(200, 'v')));
  run_until([&] { return count("Video started playing.") > 0 || count("Video prepare failed") > 0; });
  EXPECT_EQ(count("Detected Video URL"), 1);
  EXPECT_GE(count("Preparing video..."), 1) << "tested at once, before the worker answered";
  EXPECT_EQ(count("Video started playing."), 1);
  EXPECT_TRUE(p.player->isPlaying());
  EXPECT_EQ(p.player->url, p.link->mediaUrl);
  EXPECT_EQ(p.image->texture_id, -1) << "no picture is asked for";
}

TEST_F(CrossPromotionTest, AVideoThatCannotBePreparedSaysSoOnce) {
  struct Case {
    std::string url;
    const char* error;
  };
  const Case cases[] = {
      {file_url("fake.mp4", "<html>a page</html>"), "Video prepare failed: not a video the player knows"},
      {"file://" + (dir / "none.mov").string(), "Video prepare failed: "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    log_reset();
    log_set_stderr(false);
    Promo p = promo(c.url);
    run_until([&] { return count("Video prepare failed") > 0; });
    for (int i = 0; i < 5; ++i) e.frame(1.0f / 60.0f);
    EXPECT_EQ(count(c.error), 1);
    EXPECT_EQ(count("Video started playing."), 0);
    EXPECT_EQ(p.player->phase(), VideoPlayer::Phase::Failed);
  }
}

TEST_F(CrossPromotionTest, TheLinkOpensOnlyWebAddressesAndFollowsTheTableAtMenuStart) {
  std::vector<std::string> opened;
  device::set_url_opener([&](const std::string& u) {
    opened.push_back(u);
    return true;
  });
  struct Case {
    const char* link;
    bool opens;
  };
  const Case cases[] = {
      {"https://example.org/app", true},  {"http://example.org/app?id=2", true}, {"", false},
      {"javascript:alert(1)", false},     {"file:///etc/passwd", false},         {"https://a b.org", false},
      {"https://x.org/\n; rm -rf", false}};
  for (const Case& c : cases) {
    opened.clear();
    const int refusals = count("open_url: refused");
    Application_Fun(c.link);
    EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.link;
    EXPECT_EQ(count("open_url: refused") - refusals, (c.opens || !*c.link) ? 0 : 1) << c.link;
  }

  EXPECT_EQ(promo_app_link(), "") << "no handler: empty";
  GameObject& o = e.persistent_scene().create("Handler");
  auto& h = o.add_component<FirebaseRemoteConfigHandler>();
  h.RemoteData = FirebaseRemoteConfigHandler::shipped_table();
  h.RemoteData[30].value = "https://example.org/new";
  switches->cross_promotion_app_link = "https://example.org/old";
  EXPECT_EQ(promo_app_link(), "https://example.org/new") << "the table, not the older copy in the switches";

  for (const char* v : {"True", "False", "true"}) {
    switches->cross_promotion = v;
    EXPECT_EQ(cross_promotion_shown(), std::string(v) == "True") << v;
  }
}

}  // namespace
}  // namespace ks
