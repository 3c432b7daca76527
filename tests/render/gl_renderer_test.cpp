// Pixels drawn by the GL renderer under a private Xvfb, read back from the PNG screenshots it writes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>

#include <SDL.h>
#include <epoxy/gl.h>
#include <stdlib.h>
#include <glm/gtc/matrix_transform.hpp>

#include "render/frame.h"
#include "render/image.h"
#include "render/window.h"
#include "tests/render/gl_fixture.h"

namespace ks::render {
namespace {

// The car's headlights as the level builder makes them (kept in step by hand).
constexpr float kHeadlightTiltDeg = 8.0f, kHeadlightRange = 50.0f, kHeadlightSpotAngle = 60.0f,
                kHeadlightIntensity = 5.0f;

glm::mat4 placed(glm::vec3 at, glm::vec3 scale = glm::vec3(1), glm::quat rot = glm::quat(1, 0, 0, 0)) {
  return glm::translate(glm::mat4(1), at) * glm::mat4_cast(rot) * glm::scale(glm::mat4(1), scale);
}

DrawItem box(glm::vec3 at, glm::vec4 color, glm::vec3 scale = glm::vec3(1)) {
  DrawItem d;
  d.mesh = Mesh::Box;
  d.world = placed(at, scale);
  d.color = color;
  return d;
}

using GlRender = GlFixture;

// The largest change of any channel between neighbouring rows of the middle column, above row `until`.
int largest_row_step(const Image& img, int until) {
  int worst = 0;
  for (int y = 1; y < until; ++y) {
    const uint8_t *a = img.at(kW / 2, y - 1), *b = img.at(kW / 2, y);
    for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(a[c] - b[c]));
  }
  return worst;
}

TEST_F(GlRender, SkyBoxesAndUiLandWhereTheyBelong) {
  frame.items.push_back(box({0, 0, 5}, {1, 0, 0, 1}));
  frame.items.push_back(box({2, 0, 5}, {0, 0, 1, 1}, glm::vec3(0.6f)));  // +X is to the camera's right
  UiQuad corner;
  corner.min = {0, 0};
  corner.max = {40, 40};
  corner.color = {0, 1, 0, 1};
  frame.ui.push_back(corner);
  Image img = shoot("basic");
  ASSERT_EQ(img.width, kW);
  ASSERT_EQ(img.height, kH);

  EXPECT_TRUE(near_color(px(img, kW / 2, kH / 2), {255, 0, 0}, 8)) << "red box in the middle";
  EXPECT_TRUE(near_color(px(img, 10, 10), {0, 255, 0}, 2)) << "UI square at the top-left";
  EXPECT_TRUE(near_color(px(img, kW - 10, kH - 10), {51, 102, 204}, 3)) << "sky in the bottom-right";
  // The blue box is 2 m right of the red one at 5 m: about 0.37 of the half-width at 60 degrees.
  int bx = kW / 2 + static_cast<int>(2.0f / (5.0f * std::tan(glm::radians(30.0f)) * kW / kH) * kW / 2);
  EXPECT_TRUE(near_color(px(img, bx, kH / 2), {0, 0, 255}, 8)) << "blue box right of centre";
  EXPECT_TRUE(near_color(px(img, kW - bx, kH / 2), {51, 102, 204}, 3)) << "nothing left of centre";
}

TEST_F(GlRender, CameraDrawsFromItsPlacement) {
  // Looking back along -Z from behind the box shows it too; yaw turns the view the engine's way round.
  frame.items.push_back(box({0, 0, 0}, {1, 1, 0, 1}));
  frame.camera.position = {0, 0, 6};
  frame.camera.rotation = glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0));
  Image img = shoot("behind");
  EXPECT_TRUE(near_color(px(img, kW / 2, kH / 2), {255, 255, 0}, 8));

  frame.camera.position = {0, 0, 0};
  frame.camera.rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));  // now facing +X
  frame.items[0].world = placed({5, 0, 0});
  img = shoot("yaw");
  EXPECT_TRUE(near_color(px(img, kW / 2, kH / 2), {255, 255, 0}, 8));
}

// A gradient sky's dome stops a little under the horizon (the ground hides the rest in a level); looking
// down where there is no ground, the clear colour carries on from where the dome ends without a seam.
TEST_F(GlRender, SkyBelowTheHorizonShowsNoSeam) {
  frame.sky.top = {0, 0, 1};
  frame.sky.horizon = {1, 1, 1};
  frame.sky.bottom = {1, 0, 0};
  frame.camera.rotation = glm::angleAxis(glm::radians(40.0f), glm::vec3(1, 0, 0));  // 10 to 70 degrees down
  Image img = shoot("sky_below");
  EXPECT_LE(largest_row_step(img, kH), 8) << "largest step between neighbouring rows";
  const Rgb top = px(img, kW / 2, 0), bottom = px(img, kW / 2, kH - 1);
  EXPECT_GT(top.g, bottom.g + 40) << "whiter near the horizon, redder below";
}

// Under the horizon the sky is drawn only down to where the floor in view ends. A textured sky over a
// magenta clear colour shows any rows left out between the two; a gradient one must carry on unbroken.
TEST_F(GlRender, TheSkyReachesDownToWhereTheFloorEnds) {
  DrawItem floor;
  floor.mesh = Mesh::Plane;
  floor.color = {0, 0.6f, 0, 1};
  floor.world = placed({0, 0, 40}, {120, 1, 120});  // its far edge 30 m ahead: 5.7 degrees down from 3 m up
  frame.items.push_back(floor);
  frame.camera.position = {0, 3, 70};
  frame.camera.rotation = glm::angleAxis(glm::radians(5.0f), glm::vec3(1, 0, 0));
  frame.camera.clear_color = {1, 0, 1, 1};
  const std::array<uint8_t, 4 * 4> blue = {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
  frame.sky.texture = s_renderer->texture_rgba(2, 2, blue.data());
  Image img = shoot("sky_floor_textured");
  int magenta = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const Rgb c = px(img, x, y);
      if (c.r > 150 && c.b > 150 && c.g < 100) ++magenta;
    }
  EXPECT_EQ(magenta, 0) << "pixels of clear colour between the sky and the floor";

  frame.sky.texture = -1;
  frame.sky.top = {0, 0, 1};
  frame.sky.horizon = {1, 1, 1};
  frame.sky.bottom = {1, 0, 0};
  img = shoot("sky_floor_gradient");
  int floor_row = 1;
  while (floor_row < kH && px(img, kW / 2, floor_row).r > 100) ++floor_row;
  EXPECT_LE(largest_row_step(img, floor_row), 8) << "largest step between neighbouring rows of sky";
}

struct FogCase {
  const char* name;
  Fog fog;
};
void PrintTo(const FogCase& c, std::ostream* os) { *os << c.name; }

class GlFog : public GlRender, public ::testing::WithParamInterface<FogCase> {};

TEST_P(GlFog, FarBoxFadesTowardsTheFogColour) {
  frame.fog = GetParam().fog;
  frame.sky.enabled = false;
  frame.camera.clear_color = {0, 0, 0, 1};
  frame.items.push_back(box({-1.5f, 0, 8}, {1, 1, 1, 1}));
  frame.items.push_back(box({1.5f * 10, 0, 80}, {1, 1, 1, 1}, glm::vec3(10)));  // same size on screen
  Image img = shoot(std::string("fog_") + GetParam().name);
  float xs = 1.5f / (8.0f * std::tan(glm::radians(30.0f)) * kW / kH);
  Rgb near = px(img, kW / 2 - static_cast<int>(xs * kW / 2), kH / 2);
  Rgb far = px(img, kW / 2 + static_cast<int>(xs * kW / 2), kH / 2);
  glm::vec3 fc = GetParam().fog.color * 255.0f;
  auto dist = [&](Rgb c) { return std::abs(c.r - fc.r) + std::abs(c.g - fc.g) + std::abs(c.b - fc.b); };
  EXPECT_GT(near.r, 150) << "the near box is still mostly white";
  EXPECT_LT(dist(far), dist(near) / 2) << "the far box is much nearer the fog colour";
}

INSTANTIATE_TEST_SUITE_P(
    Modes, GlFog,
    ::testing::Values(FogCase{"linear", Fog{true, FogMode::Linear, {0.1f, 0.3f, 0.1f}, 0, 5, 60}},
                      FogCase{"exp", Fog{true, FogMode::Exponential, {0.1f, 0.3f, 0.1f}, 0.04f, 0, 0}},
                      FogCase{"exp2", Fog{true, FogMode::ExponentialSquared, {0.1f, 0.3f, 0.1f}, 0.03f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GlRender, LayerCullDistanceHidesOnlyThatLayer) {
  frame.camera.layer_cull[10] = 20;
  DrawItem culled = box({-2, 0, 30}, {1, 0, 0, 1}, glm::vec3(2));
  culled.layer = 10;
  DrawItem kept = box({2, 0, 30}, {1, 0, 0, 1}, glm::vec3(2));
  kept.layer = 11;
  frame.items.push_back(culled);
  frame.items.push_back(kept);
  Image img = shoot("layer_cull");
  float xs = 2.0f / (30.0f * std::tan(glm::radians(30.0f)) * kW / kH);
  EXPECT_TRUE(near_color(px(img, kW / 2 - static_cast<int>(xs * kW / 2), kH / 2), {51, 102, 204}, 3));
  EXPECT_TRUE(near_color(px(img, kW / 2 + static_cast<int>(xs * kW / 2), kH / 2), {255, 0, 0}, 8));
}

TEST_F(GlRender, PointAndSpotLightsReachOnlyTheirRange) {
  frame.sun.ambient = glm::vec3(0);
  frame.sky.enabled = false;
  frame.camera.clear_color = {0, 0, 0, 1};
  // A wall 20 m ahead made of a plane 40 x 20 m: tiles 10 m a side with a vertex at each corner and
  // centre, where lights are evaluated. A point light 1 m before the centre of one on the left, a spot
  // aimed at the centre of one on the right.
  DrawItem wall;
  wall.mesh = Mesh::Plane;
  wall.world = placed({0, 0, 20}, {40, 1, 20}, glm::angleAxis(glm::radians(-90.0f), glm::vec3(1, 0, 0)));
  frame.items.push_back(wall);
  Light point;
  point.position = {-15, 5, 19};
  point.range = 3;
  point.intensity = 2;
  point.color = {1, 0.5f, 0};
  Light spot;
  spot.kind = Light::Kind::Spot;
  spot.position = {15, 5, 15};
  spot.direction = {0, 0, 1};
  spot.range = 20;
  spot.spot_angle_deg = 40;  // reaches 1.8 m round its aim on the wall, short of the tile's corners
  spot.intensity = 2;
  frame.lights = {point, spot};
  Image img = shoot("lights");
  const float half_w = 20.0f * std::tan(glm::radians(30.0f)) * kW / kH;
  auto sx = [&](float x) { return kW / 2 + static_cast<int>(x / half_w * kW / 2); };
  auto sy = [&](float y) { return kH / 2 - static_cast<int>(y / half_w * kW / 2); };
  Rgb lit_point = px(img, sx(-15), sy(5));
  EXPECT_GT(lit_point.r, 150);
  EXPECT_LT(lit_point.b, 10) << "the point light's colour";
  EXPECT_TRUE(near_color(px(img, sx(-5), sy(5)), {0, 0, 0}, 2)) << "beyond the point light's range";
  EXPECT_TRUE(near_color(px(img, sx(-15), sy(-5)), {0, 0, 0}, 2)) << "beyond the point light's range, below";
  EXPECT_GT(px(img, sx(15), sy(5)).b, 150) << "inside the spot's cone";
  EXPECT_TRUE(near_color(px(img, sx(5), sy(5)), {0, 0, 0}, 2)) << "outside the spot's cone";
  EXPECT_TRUE(near_color(px(img, sx(0), sy(-5)), {0, 0, 0}, 2)) << "between the two";
}

// An object takes up to kMaxLightsPerObject lights, and each one adds its share: a wall lit by n equal
// lamps in front of its centre (the vertex there takes them all) is brighter with every lamp up to the
// last slot, and a lamp more than the slots hold changes nothing.
TEST_F(GlRender, EveryLightSlotOfAnObjectAddsItsLamp) {
  frame.sun.ambient = glm::vec3(0);
  frame.sky.enabled = false;
  frame.camera.clear_color = {0, 0, 0, 1};
  DrawItem wall;
  wall.mesh = Mesh::Plane;
  wall.world = placed({0, 0, 6}, {4, 1, 4}, glm::angleAxis(glm::radians(-90.0f), glm::vec3(1, 0, 0)));
  auto centre_red = [&](int lamps) {
    frame.items.assign(1, wall);
    frame.lights.clear();
    for (int i = 0; i < lamps; ++i) {
      Light l;
      l.position = {0, 0, 5};
      l.range = 10;
      l.intensity = 0.1f;  // about 25 of 255 each at the centre, so eight stay short of white
      l.color = {1, 0, 0};
      frame.lights.push_back(l);
    }
    return px(shoot("light_slots_" + std::to_string(lamps)), kW / 2, kH / 2).r;
  };
  int before = centre_red(0);
  EXPECT_LT(before, 3);
  for (int lamps = 1; lamps <= kMaxLightsPerObject; ++lamps) {
    const int red = centre_red(lamps);
    EXPECT_GT(red, before + 15) << lamps << " lamps";
    before = red;
  }
  EXPECT_LT(before, 250) << "the last slot's lamp shows below white";
  EXPECT_NEAR(centre_red(kMaxLightsPerObject + 1), before, 1) << "a lamp beyond the slots";
}

// A night road seen from behind a car, as the chase camera sees it: the two headlights, aimed as the
// car's are, must brighten the road ahead well above the night's own light.
TEST_F(GlRender, HeadlightsLightTheRoadAheadAtNight) {
  frame.sky.enabled = false;
  frame.camera.clear_color = {0, 0, 0, 1};
  frame.sun.ambient = glm::vec3(0.12f);
  frame.camera.position = {0, 2.6f, -6};
  frame.camera.rotation = glm::angleAxis(glm::radians(10.0f), glm::vec3(1, 0, 0));
  // The level builder's road: a slab of asphalt 9 cm thick.
  DrawItem road;
  road.mesh = Mesh::Box;
  road.world = placed({0, -0.045f, 100}, {8, 0.09f, 240});
  road.color = {0.35f, 0.35f, 0.38f, 1};
  frame.items.push_back(road);
  // Mean brightness of the road 4-25 m ahead of the lamps, in the middle of the lane.
  auto road_ahead = [&](const Image& img) {
    long sum = 0, n = 0;
    for (int y = kH / 2; y < kH * 9 / 10; ++y)
      for (int x = kW * 2 / 5; x < kW * 3 / 5; ++x) {
        const uint8_t* p = img.at(x, y);
        sum += p[0] + p[1] + p[2];
        ++n;
      }
    return double(sum) / double(3 * n);
  };
  const double dark = road_ahead(shoot("night_road_dark"));
  for (float side : {-0.6f, 0.6f}) {
    Light beam;
    beam.kind = Light::Kind::Spot;
    beam.position = {side, 0.65f, 2.2f};
    beam.direction = glm::angleAxis(glm::radians(kHeadlightTiltDeg), glm::vec3(1, 0, 0)) * glm::vec3(0, 0, 1);
    beam.range = kHeadlightRange;
    beam.spot_angle_deg = kHeadlightSpotAngle;
    beam.intensity = kHeadlightIntensity;
    beam.color = {1.0f, 0.96f, 0.86f};
    frame.lights.push_back(beam);
  }
  const double lit = road_ahead(shoot("night_road_lit"));
  EXPECT_GT(lit, dark * 2.5) << "dark " << dark << ", lit " << lit;
  EXPECT_GT(lit - dark, 20.0) << "dark " << dark << ", lit " << lit;
}

TEST_F(GlRender, TexturesFollowOffsetAndBlendByAlpha) {
  // Left half red, right half green; two texels each so filtering leaves pure colours between.
  std::array<uint8_t, 4 * 1 * 4> pixels = {255, 0, 0, 255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
  int tex = s_renderer->texture_rgba(4, 1, pixels.data());
  ASSERT_GE(tex, 0);
  EXPECT_EQ(s_renderer->texture_size(tex), glm::ivec2(4, 1));
  DrawItem quad;
  quad.mesh = Mesh::Quad;
  quad.world = placed({0, 0, 3}, glm::vec3(2));
  quad.texture = tex;
  frame.items.push_back(quad);
  Image plain = shoot("texture");
  EXPECT_TRUE(near_color(px(plain, kW / 2 - 60, kH / 2), {255, 0, 0}, 10)) << "red on the left";
  EXPECT_TRUE(near_color(px(plain, kW / 2 + 60, kH / 2), {0, 255, 0}, 10)) << "green on the right";

  frame.items[0].tex_offset = {0.5f, 0};
  Image shifted = shoot("texture_offset");
  EXPECT_TRUE(near_color(px(shifted, kW / 2 - 60, kH / 2), {0, 255, 0}, 10));
  EXPECT_TRUE(near_color(px(shifted, kW / 2 + 60, kH / 2), {255, 0, 0}, 10));

  // A half-transparent white pane in front: the quad shows through, lightened.
  frame.items[0].tex_offset = {0, 0};
  frame.items.push_back(box({0, 0, 2}, {1, 1, 1, 0.5f}, {1, 1, 0.01f}));
  Image blended = shoot("blended");
  EXPECT_TRUE(near_color(px(blended, kW / 2 - 60, kH / 2), {255, 128, 128}, 12));
}

TEST_F(GlRender, UiFillsAndTextStayInsideTheirRectangles) {
  frame.sky.enabled = false;
  frame.camera.clear_color = {0, 0, 0, 1};
  UiQuad bar;
  bar.min = {100, 20};
  bar.max = {300, 60};
  bar.color = {1, 1, 1, 1};
  bar.fill_kind = Fill::Horizontal;
  bar.fill = 0.25f;
  frame.ui.push_back(bar);
  UiQuad dial;
  dial.min = {400, 20};
  dial.max = {500, 120};
  dial.color = {1, 1, 1, 1};
  dial.fill_kind = Fill::Radial;
  dial.fill = 0.25f;  // the quarter clockwise from the top: the top-right
  frame.ui.push_back(dial);
  UiText text;
  text.min = {100, 200};
  text.max = {540, 260};
  text.text = "Kerbside 123";
  text.size_px = 40;
  text.color = {1, 1, 0, 1};
  text.halign = HAlign::Center;
  text.valign = VAlign::Middle;
  frame.ui.push_back(text);
  Image img = shoot("ui");

  EXPECT_TRUE(near_color(px(img, 120, 40), {255, 255, 255}, 2)) << "filled quarter of the bar";
  EXPECT_TRUE(near_color(px(img, 200, 40), {0, 0, 0}, 2)) << "unfilled part of the bar";
  EXPECT_TRUE(near_color(px(img, 480, 40), {255, 255, 255}, 2)) << "top-right of the dial";
  EXPECT_TRUE(near_color(px(img, 420, 40), {0, 0, 0}, 2)) << "top-left of the dial";
  EXPECT_TRUE(near_color(px(img, 480, 100), {0, 0, 0}, 2)) << "bottom-right of the dial";

  int inside = 0, outside = 0;
  for (int y = 150; y < 320; ++y)
    for (int x = 0; x < kW; ++x) {
      Rgb c = px(img, x, y);
      bool yellow = c.r > 128 && c.g > 128 && c.b < 64;
      bool in_box = x >= 100 && x < 540 && y >= 200 && y < 260;
      if (yellow) ++(in_box ? inside : outside);
    }
  EXPECT_GT(inside, 400) << "the text drew its glyphs";
  EXPECT_EQ(outside, 0) << "no glyph strays out of its rectangle";
  // Centred: as much ink left of the middle as right of it, within a glyph's width.
  int left = 0, right = 0;
  for (int y = 200; y < 260; ++y)
    for (int x = 100; x < 540; ++x)
      if (px(img, x, y).r > 128) (x < 320 ? left : right)++;
  EXPECT_NEAR(left, right, (left + right) / 6);
}

// The 3D pass may be drawn smaller and stretched; the UI must still land on exact window pixels and the
// screenshot must be the whole window.
TEST_F(GlRender, RenderScaleShrinksTheSceneButNotTheUi) {
  struct Case {
    float asked, kept;
  };
  const float before = s_renderer->render_scale();
  for (Case c : {Case{1.0f, 1.0f}, Case{0.5f, 0.5f}, Case{0.1f, 0.25f}, Case{3.0f, 1.0f}}) {
    SCOPED_TRACE(c.asked);
    s_renderer->set_render_scale(c.asked);
    EXPECT_FLOAT_EQ(s_renderer->render_scale(), c.kept);
    SetUp();
    frame.items.push_back(box({0, 0, 5}, {1, 0, 0, 1}));
    UiQuad bar;  // odd edges, which a half-size picture cannot hold
    bar.min = {101, 41};
    bar.max = {203, 83};
    bar.color = {0, 1, 0, 1};
    frame.ui.push_back(bar);
    Image img = shoot("scale");
    ASSERT_EQ(img.width, kW);
    ASSERT_EQ(img.height, kH);
    EXPECT_TRUE(near_color(px(img, kW / 2, kH / 2), {255, 0, 0}, 8)) << "box in the middle";
    EXPECT_TRUE(near_color(px(img, kW - 10, kH - 10), {51, 102, 204}, 3)) << "sky in a corner";
    EXPECT_TRUE(near_color(px(img, 101, 41), {0, 255, 0}, 2)) << "UI's first pixel";
    EXPECT_TRUE(near_color(px(img, 202, 82), {0, 255, 0}, 2)) << "UI's last pixel";
    EXPECT_TRUE(near_color(px(img, 100, 60), {51, 102, 204}, 3)) << "just left of the UI";
    EXPECT_TRUE(near_color(px(img, 150, 83), {51, 102, 204}, 3)) << "just below the UI";
  }
  s_renderer->set_render_scale(before);
}

TEST_F(GlRender, SoftwareRasterisersStartAtReducedScale) {
  unsetenv("KS_RENDER_SCALE");
  const std::string name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const bool software = name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos;
  auto r = make_gl_renderer();
  if (software)
    EXPECT_LT(r->render_scale(), 1.0f) << name;
  else
    EXPECT_FLOAT_EQ(r->render_scale(), 1.0f) << name;
  setenv("KS_RENDER_SCALE", "0.8", 1);
  EXPECT_FLOAT_EQ(make_gl_renderer()->render_scale(), 0.8f) << "the environment overrides the choice";
  unsetenv("KS_RENDER_SCALE");
}

TEST_F(GlRender, ManyObjectsCostFewDrawCalls) {
  const Mesh meshes[3] = {Mesh::Box, Mesh::Cylinder, Mesh::Sphere};
  for (int i = 0; i < 300; ++i)
    frame.items.push_back(
        {meshes[i % 3], placed({(i % 20) - 10.0f, -1.0f, 5.0f + i / 20}, glm::vec3(0.4f)), {0.8f, 0.7f, 0.6f, 1}});
  for (int i = 0; i < 20; ++i) {
    Light l;
    l.position = {(i % 5) * 4.0f - 8, 1, 5 + (i / 5) * 4.0f};
    l.range = 6;
    frame.lights.push_back(l);
  }
  Image img = shoot("many");
  EXPECT_EQ(s_renderer->draw_calls(), 2) << "one draw for all the meshes, one for the sky";
  auto null = make_null_renderer();
  null->draw(frame, kW, kH);
  EXPECT_EQ(null->draw_calls(), s_renderer->draw_calls()) << "headless runs report the same cost";
}

// Only faces turned to the camera are sent: a box seen across a corner shows three faces of its six,
// however it is scaled, and a mirrored one (whose winding GL reads inside out) shows the three inner faces
// GL would keep. A plane flattened to no thickness (a zero scale, which has no inverse) still shows from
// the side it faces, and from below not at all.
TEST_F(GlRender, OnlyFacesTurnedToTheCameraAreSent) {
  const glm::quat turned = glm::angleAxis(glm::radians(35.0f), glm::normalize(glm::vec3(1, 1, 0)));
  const glm::quat none(1, 0, 0, 0);
  struct Case {
    const char* name;
    Mesh mesh;
    glm::vec3 at, scale;
    glm::quat rotation;
    int triangles;
    glm::ivec2 red_at;  ///< a pixel the mesh covers, or (-1, -1) when it must not show
  } cases[] = {
      {"faces", Mesh::Box, {0, 0, 5}, {1, 1, 1}, turned, 6, {kW / 2, kH / 2}},
      {"faces_mirrored", Mesh::Box, {0, 0, 5}, {-1, 1, 1}, turned, 6, {kW / 2, kH / 2}},
      {"faces_stretched", Mesh::Box, {0, 0, 5}, {2.5f, 0.4f, 1.2f}, turned, 6, {kW / 2, kH / 2}},
      {"faces_flat_plane", Mesh::Plane, {0, -1, 5}, {2, 0, 2}, none, 2, {kW / 2, kH / 2 + 62}},
      {"faces_flat_plane_below", Mesh::Plane, {0, 1, 5}, {2, 0, 2}, none, 0, {-1, -1}},
  };
  for (const Case& c : cases) {
    DrawItem d;
    d.mesh = c.mesh;
    d.world = placed(c.at, c.scale, c.rotation);
    d.color = {1, 0, 0, 1};
    d.emission = {1, 0, 0};
    frame.items.assign(1, d);
    Image img = shoot(c.name);
    EXPECT_EQ(s_renderer->triangles(), c.triangles) << c.name;
    if (c.red_at.x >= 0) {
      EXPECT_TRUE(near_color(px(img, c.red_at.x, c.red_at.y), {255, 0, 0}, 8)) << c.name;
    } else {
      for (int y = 0; y < kH; y += 8) ASSERT_LT(px(img, kW / 2, y).r, 128) << c.name << ": nothing red in row " << y;
    }
  }
}

// On a software rasteriser the lit geometry goes out in chunks with a flush between them; a grid of
// boxes, each its own colour, spans several chunks, and every box must still show.
TEST_F(GlRender, EveryObjectShowsWhateverChunkItsTrianglesFallIn) {
  constexpr int kCols = 32, kRows = 20;
  // Turned so that each shows three faces.
  const glm::quat turned = glm::angleAxis(glm::radians(35.0f), glm::normalize(glm::vec3(1, 1, 0)));
  const float z = 10, half_h = z * std::tan(glm::radians(30.0f)), half_w = half_h * kW / kH;
  auto colour_of = [](int c, int r) { return glm::vec3(c / float(kCols - 1), r / float(kRows - 1), 0.5f); };
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      DrawItem d = box({}, {0, 0, 0, 1});
      d.world =
          placed({(c + 0.5f - kCols / 2.0f) * 2 * half_w / kCols, (r + 0.5f - kRows / 2.0f) * 2 * half_h / kRows, z},
                 glm::vec3(0.25f), turned);
      d.emission = colour_of(c, r);  // black under any light, so the colour is exactly the emission
      frame.items.push_back(d);
    }
  Image img = shoot("chunks");
  ASSERT_GT(s_renderer->triangles(), 3000) << "enough triangles for several chunks";
  int wrong = 0;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      const int x = static_cast<int>((c + 0.5f) * kW / kCols), y = kH - 1 - static_cast<int>((r + 0.5f) * kH / kRows);
      const glm::vec3 want = colour_of(c, r) * 255.0f;
      const Rgb want_px{static_cast<int>(want.r + 0.5f), static_cast<int>(want.g + 0.5f),
                        static_cast<int>(want.b + 0.5f)};
      if (!near_color(px(img, x, y), want_px, 4)) ++wrong;
    }
  EXPECT_EQ(wrong, 0) << "boxes missing or miscoloured out of " << kCols * kRows;
}

TEST_F(GlRender, LoadTextureCachesByPathAndFailsCleanly) {
  std::string path = std::string(KS_BINARY_DIR) + "/render_texture_file.png";
  std::array<uint8_t, 4 * 4 * 4> pixels{};
  pixels.fill(200);
  ASSERT_TRUE(write_png(path, 4, 4, pixels.data()));
  int a = s_renderer->load_texture(path);
  EXPECT_GE(a, 0);
  EXPECT_EQ(s_renderer->load_texture(path), a);
  EXPECT_EQ(s_renderer->texture_size(a), glm::ivec2(4, 4));
  EXPECT_EQ(s_renderer->load_texture(path + ".missing"), -1);
}

TEST_F(GlRender, FullscreenFillsTheScreenAndComesBack) {
  s_window->toggle_fullscreen();
  for (int i = 0; i < 50 && s_window->drawable_size() != glm::ivec2(1280, 720); ++i) {
    struct Ignore : EventSink {
    } sink;
    s_window->poll_events(sink);  // the window manager's answer arrives as events
    SDL_Delay(10);
  }
  EXPECT_TRUE(s_window->fullscreen());
  EXPECT_EQ(s_window->drawable_size(), glm::ivec2(1280, 720)) << "the drawable follows the window";
  s_window->toggle_fullscreen();
  for (int i = 0; i < 50 && s_window->drawable_size() != glm::ivec2(kW, kH); ++i) {
    struct Ignore : EventSink {
    } sink;
    s_window->poll_events(sink);
    SDL_Delay(10);
  }
  EXPECT_FALSE(s_window->fullscreen());
  EXPECT_EQ(s_window->drawable_size(), glm::ivec2(kW, kH));
}

}  // namespace
}  // namespace ks::render
