// Text layout with the DejaVu atlas, UTF-8 decoding and canvas scaling; no window needed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "render/text.h"

namespace ks::render {
namespace {

// The corners start inside out, so the first quad replaces all four values. An empty list leaves
// x0 at 1e9 and x1 at -1e9, which fails any position check.
struct Box {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};

Box ink(const std::vector<GlyphQuad>& q) {
  Box b;
  for (const GlyphQuad& g : q) {
    b.x0 = std::min(b.x0, g.min.x);
    b.y0 = std::min(b.y0, g.min.y);
    b.x1 = std::max(b.x1, g.max.x);
    b.y1 = std::max(b.y1, g.max.y);
  }
  return b;
}

// One atlas serves all tests of a suite, so the sizes baked by one test are still there for the
// next. Tests that count bakes have to compare with a value read at their own start.
class Text : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { s_fonts = std::make_unique<FontAtlas>(); }
  static void TearDownTestSuite() { s_fonts.reset(); }
  void SetUp() override {
    if (!s_fonts->has_font(false) || !s_fonts->has_font(true)) GTEST_SKIP() << "DejaVu fonts are not installed";
  }
  // The rectangle is 400 wide and 200 high with its centre at (300, 150). The alignment test has
  // that centre written into its expected values, so change both together.
  UiText text(std::string_view s, HAlign h = HAlign::Left, VAlign v = VAlign::Top) {
    UiText t;
    t.min = {100, 50};
    t.max = {500, 250};
    t.text = s;
    t.size_px = 32;
    t.halign = h;
    t.valign = v;
    return t;
  }
  std::vector<GlyphQuad> lay(const UiText& t) {
    std::vector<GlyphQuad> out;
    s_fonts->layout(t, out);
    return out;
  }
  static inline std::unique_ptr<FontAtlas> s_fonts;
};

TEST_F(Text, MeasureAddsAdvancesAndLines) {
  glm::vec2 a = s_fonts->measure("A", 32, false), b = s_fonts->measure("B", 32, false);
  glm::vec2 ab = s_fonts->measure("AB", 32, false);
  EXPECT_NEAR(ab.x, a.x + b.x, 0.01f);
  float lh = s_fonts->line_height(32, false);
  EXPECT_GT(lh, 32.0f);
  EXPECT_LT(lh, 48.0f);
  EXPECT_FLOAT_EQ(ab.y, lh);
  // Two newlines make three lines, so the height is three line heights, with no extra gap before,
  // between or after them.
  EXPECT_FLOAT_EQ(s_fonts->measure("A\nB\nC", 32, false).y, 3 * lh);
  EXPECT_GT(s_fonts->measure("Wide", 32, true).x, s_fonts->measure("Wide", 32, false).x) << "bold runs wider";
  EXPECT_NEAR(s_fonts->measure("Wide", 64, false).x, 2 * s_fonts->measure("Wide", 32, false).x, 2.0f);
}

TEST_F(Text, WrapBreaksAtSpacesWithinTheWidth) {
  const std::string sentence = "Stop at the line and look both ways before you drive on";
  glm::vec2 one = s_fonts->measure(sentence, 32, false);
  glm::vec2 wrapped = s_fonts->measure(sentence, 32, false, 300);
  float lh = s_fonts->line_height(32, false);
  EXPECT_LE(wrapped.x, 300.0f);
  // The unwrapped width divided by 300 and rounded up is the fewest lines that could hold the
  // text: 850 px would need at least 3. Breaking only at spaces can add lines but not save any,
  // hence a lower bound.
  EXPECT_GE(wrapped.y, std::ceil(one.x / 300.0f) * lh);
  // One word wider than the box keeps its line instead of being cut.
  glm::vec2 word = s_fonts->measure("Unbreakableword", 32, false, 50);
  EXPECT_FLOAT_EQ(word.y, lh);
  EXPECT_GT(word.x, 50.0f);
}

struct AlignCase {
  HAlign h;
  VAlign v;
  const char* name;
};

class TextAlign : public Text, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(TextAlign, InkSitsOnTheAskedSideOfItsRectangle) {
  UiText t = text("Level 12", GetParam().h, GetParam().v);
  Box b = ink(lay(t));
  float w = s_fonts->measure(t.text, t.size_px, false).x;
  float lh = s_fonts->line_height(t.size_px, false);
  // With a text 120 px wide the expected left edge is 100 for Left, 300 - 60 = 240 for Center and
  // 500 - 120 = 380 for Right.
  float want_x = GetParam().h == HAlign::Left ? t.min.x : GetParam().h == HAlign::Center ? 300 - w / 2 : t.max.x - w;
  float want_y = GetParam().v == VAlign::Top ? t.min.y : GetParam().v == VAlign::Middle ? 150 - lh / 2 : t.max.y - lh;
  // Glyph ink starts a little inside its advance box; a few pixels of bearing are fine.
  EXPECT_NEAR(b.x0, want_x, 4.0f);
  EXPECT_NEAR(b.x1, want_x + w, 4.0f);
  // Vertically the ink only has to stay inside the line's box, because how much of the height is
  // filled depends on the letters.
  EXPECT_GE(b.y0, want_y);
  EXPECT_LE(b.y1, want_y + lh);
}

INSTANTIATE_TEST_SUITE_P(All, TextAlign,
                         ::testing::Values(AlignCase{HAlign::Left, VAlign::Top, "LeftTop"},
                                           AlignCase{HAlign::Center, VAlign::Middle, "CenterMiddle"},
                                           AlignCase{HAlign::Right, VAlign::Bottom, "RightBottom"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Text, EveryVisibleCharacterGetsOneQuadIncludingAccentsAndSymbols) {
  // A space moves the pen but yields no quad, so three characters give two. The next line counts
  // four letters, three digits and the rupee sign.
  EXPECT_EQ(lay(text("A B")).size(), 2u);
  EXPECT_EQ(lay(text("Café 100 ₹")).size(), 8u);  // é from Latin-1, ₹ baked on demand
  for (const GlyphQuad& g : lay(text("Café ₹"))) {
    EXPECT_LT(g.uv_min.x, g.uv_max.x);
    EXPECT_LT(g.uv_min.y, g.uv_max.y);
    EXPECT_LE(g.uv_max.x, 1.0f);
    EXPECT_LE(g.uv_max.y, 1.0f);
  }
}

TEST_F(Text, SizesAreBakedOnceAtWholePixels) {
  // 41.2, 40.8 and 41.0 all round to 41 px, so only the first call may bake. This needs a size
  // that no other test of this suite measures; they use 32 and 64.
  int before = s_fonts->baked_sizes();
  uint32_t rev = s_fonts->revision();
  s_fonts->measure("x", 41.2f, false);
  EXPECT_EQ(s_fonts->baked_sizes(), before + 1);
  EXPECT_NE(s_fonts->revision(), rev) << "new glyphs mean the atlas must be uploaded again";
  rev = s_fonts->revision();
  s_fonts->measure("x", 40.8f, false);
  s_fonts->measure("xyz", 41.0f, false);
  EXPECT_EQ(s_fonts->baked_sizes(), before + 1);
  EXPECT_EQ(s_fonts->revision(), rev) << "nothing new to upload";
}

TEST_F(Text, AFullAtlasStartsAfreshAndLayoutStillWorks) {
  FontAtlas fonts;
  uint32_t gen = fonts.generation();
  // Sizes rise by two and alternate between bold (60, 64) and regular (62, 66), so each call asks
  // for new glyphs. The loop ends as soon as the generation changes. It fills a local atlas, which
  // leaves the shared one alone.
  for (int px = 60; px <= FontAtlas::kMaxPx && fonts.generation() == gen; px += 2) fonts.measure("a", px, px % 4 == 0);
  ASSERT_NE(fonts.generation(), gen) << "the atlas never filled";
  std::vector<GlyphQuad> out;
  UiText t = text("Garage");
  fonts.layout(t, out);
  EXPECT_EQ(out.size(), 6u);
}

struct Utf8Case {
  const char* bytes;
  uint32_t first;
  size_t consumed;
};

TEST(Utf8, DecodesAndRejectsMalformedBytes) {
  const Utf8Case cases[] = {
      {"A", 'A', 1},       {"\xC3\xA9", 0xE9, 2},   {"\xE2\x82\xB9", 0x20B9, 3}, {"\xF0\x9F\x9A\x97", 0x1F697, 4},
      {"\xFF", 0xFFFD, 1}, {"\xE2\x82", 0xFFFD, 2}, {"\xC3(", 0xFFFD, 1}};
  for (const Utf8Case& c : cases) {
    size_t i = 0;
    EXPECT_EQ(next_codepoint(c.bytes, i), c.first) << c.bytes;
    EXPECT_EQ(i, c.consumed) << c.bytes;
  }
}

struct ScaleCase {
  glm::vec2 window;
  float match;
  float scale;
};

TEST(CanvasScale, BlendsWidthAndHeightLogarithmically) {
  const ScaleCase cases[] = {{{1280, 720}, 0.5f, 1.0f},     {{1920, 1080}, 0.5f, 1.5f}, {{640, 360}, 0.5f, 0.5f},
                             {{2560, 720}, 0.5f, 1.41421f}, {{2560, 720}, 0.0f, 2.0f},  {{2560, 720}, 1.0f, 1.0f},
                             {{1280, 1440}, 1.0f, 2.0f},    {{0, 0}, 0.5f, 1.0f}};
  for (const ScaleCase& c : cases)
    EXPECT_NEAR(canvas_scale(c.window, {1280, 720}, c.match), c.scale, 1e-4f) << c.window.x << "x" << c.window.y;
}

}  // namespace
}  // namespace ks::render
