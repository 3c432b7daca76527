#pragma once
// A window on a private Xvfb with a GL renderer, shared by the suites that check drawn pixels. Each test
// draws a frame and reads it back from the PNG screenshot it writes beside the build.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "render/frame.h"
#include "render/image.h"
#include "render/window.h"
#include "tests/render/xvfb.h"

namespace ks::render {

inline constexpr int kW = 640, kH = 360;

struct Rgb {
  int r, g, b;
};

inline ::testing::AssertionResult near_color(Rgb got, Rgb want, int tolerance) {
  if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
      std::abs(got.b - want.b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << got.r << ", " << got.g << ", " << got.b << ") is not within "
                                       << tolerance << " of (" << want.r << ", " << want.g << ", " << want.b << ")";
}

class GlFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_x = std::make_unique<ks::testing::Xvfb>();
    if (!s_x->start()) return;
    s_window = std::make_unique<Window>();
    WindowOptions o;
    o.width = kW;
    o.height = kH;
    o.vsync = false;
    if (!s_window->create(o)) {
      s_window.reset();
      return;
    }
    s_renderer = make_gl_renderer();
    // Mesa unloads its driver when the display closes, and LeakSanitizer then cannot name the driver's
    // own leftovers at exit (so tools/lsan.supp cannot match them). Keeping it mapped fixes that.
    for (const char* lib : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "libgallium_dri.so"})
      dlopen(lib, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  }
  static void TearDownTestSuite() {
    s_renderer.reset();
    s_window.reset();
    s_x.reset();
  }

  void SetUp() override {
    if (!s_renderer) GTEST_SKIP() << "no X server could be started (is Xvfb installed?)";
    frame.clear();
    // A still, evenly lit world with a flat sky, so expected colours are easy to state.
    frame.sky.top = frame.sky.horizon = frame.sky.bottom = {0.2f, 0.4f, 0.8f};
    frame.sun.intensity = 0;
    frame.sun.ambient = glm::vec3(1.0f / 0.8f);  // the hemisphere term makes side faces 0.8 of ambient
  }

  /// Draws the frame, writes <name>.png beside the build and reads it back.
  Image shoot(const std::string& name) {
    glm::ivec2 size = s_window->drawable_size();
    s_renderer->draw(frame, size.x, size.y);
    std::string path = std::string(KS_BINARY_DIR) + "/render_" + name + ".png";
    EXPECT_TRUE(s_window->screenshot_png(path));
    s_window->swap();
    return load_image(path);
  }

  static Rgb px(const Image& img, int x, int y) {
    const uint8_t* p = img.at(x, y);
    return {p[0], p[1], p[2]};
  }

  FrameData frame;
  static inline std::unique_ptr<ks::testing::Xvfb> s_x;
  static inline std::unique_ptr<Window> s_window;
  static inline std::unique_ptr<Renderer> s_renderer;
};

}  // namespace ks::render
