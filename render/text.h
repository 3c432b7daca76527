#pragma once
// Text for the UI: DejaVu Sans (regular and bold) baked with stb_truetype into one alpha atlas, a size at a
// time, on first use. Baking is the only costly step; laying out a text that uses baked sizes allocates
// nothing once the caller's vectors have grown. No GL here: the renderer uploads pixels() when
// revision() changes, so layout and measuring also work headless.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "render/frame.h"

namespace ks::render {

inline constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kDefaultBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

/// One glyph placed on screen, in pixels, with its atlas coordinates.
struct GlyphQuad {
  glm::vec2 min, max;
  glm::vec2 uv_min, uv_max;
};

class FontAtlas {
 public:
  static constexpr int kAtlasSize = 2048;
  /// Font sizes are baked at whole pixels within these bounds.
  static constexpr int kMinPx = 4, kMaxPx = 160;

  /// Reads both font files; if one is missing it logs why and text in that weight draws nothing.
  explicit FontAtlas(const std::string& regular_path = kDefaultFont, const std::string& bold_path = kDefaultBoldFont);
  ~FontAtlas();
  FontAtlas(const FontAtlas&) = delete;
  FontAtlas& operator=(const FontAtlas&) = delete;

  /// Whether the font of that weight loaded.
  bool has_font(bool bold) const;
  /// Width and height of a text's lines; wrap_width > 0 breaks lines at spaces to fit that width.
  glm::vec2 measure(std::string_view text, float size_px, bool bold, float wrap_width = 0,
                    float line_spacing = 1) const;
  /// Height of one line at that size.
  float line_height(float size_px, bool bold) const;
  /// Appends the glyph quads of a text laid out in its rectangle (alignment, wrapping) to out.
  void layout(const UiText& text, std::vector<GlyphQuad>& out) const;

  /// A texel of full coverage in a corner glyphs never use, where flat UI quads sample the atlas.
  static glm::vec2 white_uv() { return glm::vec2(static_cast<float>(kAtlasSize - 2) / kAtlasSize); }
  /// The atlas, one byte of coverage per pixel, kAtlasSize square.
  const std::vector<uint8_t>& pixels() const;
  /// Bumped whenever pixels() changes.
  uint32_t revision() const;
  /// Bumped when the atlas filled up and was started afresh: quads laid out before are stale.
  uint32_t generation() const;
  /// Sizes baked so far (both weights).
  int baked_sizes() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m;
};

/// Decodes the next UTF-8 code point of s at i and advances i; malformed bytes come out as U+FFFD.
uint32_t next_codepoint(std::string_view s, size_t& i);

/// Scale of a UI canvas authored at ref size on a window: match 0 follows the width, 1 the height,
/// in between a logarithmic blend (0.5 weighs both alike).
float canvas_scale(glm::vec2 window, glm::vec2 ref = {1280, 720}, float match = 0.5f);

}  // namespace ks::render
