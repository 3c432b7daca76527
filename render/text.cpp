#include "render/text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <unordered_map>

#include "engine/file_read.h"
#include "engine/log.h"

#define STB_RECT_PACK_IMPLEMENTATION
#define STBRP_STATIC
#include <stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

namespace ks::render {

namespace {

// A size is baked with printable ASCII; other characters are baked one by one when first met. Latin-1
// ones land in a flat table, the rest in a map.
constexpr uint32_t kFirstLatin = 32, kLatinCount = 224, kAsciiCount = 95;

// info keeps pointers into data, so data must stay unchanged for as long as info is used. ok gates
// both: nothing reads info before stbtt_InitFont has succeeded.
struct FontFile {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  bool ok = false;
};

// baked tells a filled slot of the flat table from an untouched one, since a baked space also has
// no visible pixels.
struct Glyph {
  stbtt_packedchar pc{};
  bool baked = false;
};

// One weight at one whole pixel size. Metrics are in pixels with stb_truetype's signs: ascent is
// positive above the baseline and descent is normally negative below it.
struct Face {
  bool bold = false;
  int px = 0;
  float ascent = 0, descent = 0, line_gap = 0;
  std::array<Glyph, kLatinCount> latin{};
  std::unordered_map<uint32_t, Glyph> extra;
};

// A half-open byte range of the text being laid out, with its width in pixels. The space or
// newline that ended the line is outside the range and the width.
struct Line {
  size_t begin, end;
  float width;
};

// Fonts are a few megabytes at most; the limit keeps a wrong path from filling memory.
constexpr size_t kMaxFontBytes = size_t(64) << 20;

// Rounding lets close sizes share one face: 15.5 and 16.2 both give 16. The clamp turns 2 into 4
// and 500 into 160.
int to_px(float size_px) {
  return std::clamp(static_cast<int>(std::lround(size_px)), FontAtlas::kMinPx, FontAtlas::kMaxPx);
}

}  // namespace

// fonts is indexed by weight, 0 regular and 1 bold. Faces live behind unique_ptr so that a Face*
// survives growth of the vector, though not a restart. lines is scratch that the next
// break_lines() overwrites.
struct FontAtlas::Impl {
  FontFile fonts[2];
  std::vector<uint8_t> pixels;
  stbtt_pack_context pack{};
  bool packing = false;
  std::vector<std::unique_ptr<Face>> faces;
  uint32_t revision = 1, generation = 1;
  mutable std::vector<Line> lines;

  // The packer keeps the raw pointer to pixels, so the vector must not be resized while packing is
  // on.
  void begin_atlas() {
    pixels.assign(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);
    // The packer gets all but the last rows, whose last texels are the white corner of white_uv().
    constexpr int kReserved = 4;
    // Fills a 4 x 4 block, texels 2044 to 2047 both ways. white_uv() points at 2046, well inside
    // it, so even filtered sampling reads full coverage.
    for (int y = kAtlasSize - kReserved; y < kAtlasSize; ++y)
      for (int x = kAtlasSize - kReserved; x < kAtlasSize; ++x) pixels[static_cast<size_t>(y) * kAtlasSize + x] = 255;
    packing = stbtt_PackBegin(&pack, pixels.data(), kAtlasSize, kAtlasSize - kReserved, kAtlasSize, 1, nullptr) != 0;
    if (packing) stbtt_PackSetOversampling(&pack, 1, 1);
  }

  // A full atlas starts over; faces are rebaked as they are used again.
  void restart_atlas() {
    // Order matters: the old packer is closed before begin_atlas() opens another over the same
    // pixels. Clearing faces leaves dangling any Face* or glyph pointer still held, so callers
    // must fetch them again.
    if (packing) stbtt_PackEnd(&pack);
    faces.clear();
    begin_atlas();
    ++generation;
    ++revision;
    log_info("font atlas full: started afresh");
  }

  bool bake_range(Face& f, int first, int count, stbtt_packedchar* out) {
    const FontFile& font = fonts[f.bold ? 1 : 0];
    if (!font.ok || !packing) return false;
    stbtt_pack_range range{};
    // STBTT_POINT_SIZE makes stb_truetype map the em square to px, the same scale bake_face() uses
    // for the line metrics; a plain number would scale by ascent minus descent and the two would
    // disagree.
    range.font_size = STBTT_POINT_SIZE(static_cast<float>(f.px));
    range.first_unicode_codepoint_in_range = first;
    range.num_chars = count;
    range.chardata_for_range = out;
    int ok = stbtt_PackFontRanges(&pack, font.data.data(), 0, &range, 1);
    // Bumped even on failure, because a range that does not fit whole may still have drawn some of
    // its glyphs.
    ++revision;
    return ok != 0;
  }

  // Builds the face outside the faces list and adds it last, so a restart during baking cannot
  // destroy it. A weight without a font still gets a face, with zero metrics and nothing baked.
  Face* bake_face(bool bold, int px) {
    auto face = std::make_unique<Face>();
    face->bold = bold;
    face->px = px;
    const FontFile& font = fonts[bold ? 1 : 0];
    if (font.ok) {
      float scale = stbtt_ScaleForMappingEmToPixels(&font.info, static_cast<float>(px));
      int asc = 0, desc = 0, gap = 0;
      stbtt_GetFontVMetrics(&font.info, &asc, &desc, &gap);
      face->ascent = asc * scale;
      face->descent = desc * scale;
      face->line_gap = gap * scale;
      std::array<stbtt_packedchar, kAsciiCount> chars{};
      if (!bake_range(*face, kFirstLatin, kAsciiCount, chars.data())) {
        restart_atlas();
        if (!bake_range(*face, kFirstLatin, kAsciiCount, chars.data()))
          log_warning("font size {} px does not fit the atlas", px);
      }
      // Marked as baked even after the second failure, which stops later lookups from trying the
      // same range again.
      for (size_t i = 0; i < kAsciiCount; ++i) face->latin[i] = Glyph{chars[i], true};
    }
    faces.push_back(std::move(face));
    return faces.back().get();
  }

  // A miss bakes, and baking may restart the atlas, so a Face* obtained earlier can be dead after
  // this call.
  Face* face(bool bold, int px) {
    for (auto& f : faces)
      if (f->px == px && f->bold == bold) return f.get();
    return bake_face(bold, px);
  }

  // Returns the metrics of cp, baking it if needed. f is a reference because a restart frees the
  // face, and the caller must go on with its replacement. The result stays valid until the next
  // restart: the flat table does not move and map nodes keep their address when the map grows.
  const stbtt_packedchar* glyph(Face*& f, uint32_t cp) {
    static const stbtt_packedchar kNone{};
    if (!fonts[f->bold ? 1 : 0].ok) return &kNone;
    bool latin = cp >= kFirstLatin && cp < kFirstLatin + kLatinCount;
    if (latin && f->latin[cp - kFirstLatin].baked) return &f->latin[cp - kFirstLatin].pc;
    if (!latin)
      if (auto it = f->extra.find(cp); it != f->extra.end()) return &it->second.pc;
    // Baked into a local first, as the face that was to hold it may be gone by the time the bake
    // succeeds. If the retry fails too, the zeroed entry is stored and the character takes no room
    // and draws nothing.
    Glyph g;
    if (!bake_range(*f, static_cast<int>(cp), 1, &g.pc)) {
      bool bold = f->bold;
      int px = f->px;
      restart_atlas();
      f = face(bold, px);
      bake_range(*f, static_cast<int>(cp), 1, &g.pc);
    }
    g.baked = true;
    if (latin) {
      f->latin[cp - kFirstLatin] = g;
      return &f->latin[cp - kFirstLatin].pc;
    }
    return &f->extra.emplace(cp, g).first->second.pc;
  }

  // Descent is negative, so subtracting it adds: ascent 12, descent -3 and gap 1 give 16, or 24 at
  // spacing 1.5.
  float line_height(const Face& f, float spacing) const { return (f.ascent - f.descent + f.line_gap) * spacing; }

  // Splits text into lines: at newlines, and with wrap_width > 0 at the last space that keeps the line
  // inside (a single word wider than the box stays whole on its line).
  void break_lines(std::string_view s, Face*& f, float wrap_width) {
    lines.clear();
    size_t i = 0, begin = 0, space = std::string_view::npos;
    float width = 0, width_at_space = 0;
    while (i < s.size()) {
      size_t at = i;
      uint32_t cp = next_codepoint(s, i);
      if (cp == '\n') {
        // The newline closes the line before itself, so a trailing newline yields an empty last
        // line, and empty text comes out as one line of zero width.
        lines.push_back({begin, at, width});
        begin = i;
        width = 0;
        space = std::string_view::npos;
        continue;
      }
      if (cp == '\r') continue;
      float adv = glyph(f, cp)->xadvance;
      if (cp == ' ') {
        space = at;
        width_at_space = width;
      } else if (wrap_width > 0 && width + adv > wrap_width && space != std::string_view::npos) {
        // The line ends before the remembered space, and the part after it is carried over. With
        // letters 6 wide, spaces 3 and a limit of 30, "aa bb cc" breaks at the first c: the line
        // is 27 wide, and the carried width is 30 - (27 + 3) = 0.
        lines.push_back({begin, space, width_at_space});
        begin = space + 1;
        width -= width_at_space + glyph(f, ' ')->xadvance;
        space = std::string_view::npos;
      }
      width += adv;
    }
    lines.push_back({begin, s.size(), width});
  }
};

FontAtlas::FontAtlas(const std::string& regular_path, const std::string& bold_path) : m(std::make_unique<Impl>()) {
  const std::string* paths[2] = {&regular_path, &bold_path};
  for (int i = 0; i < 2; ++i) {
    FontFile& f = m->fonts[i];
    if (auto err = read_file_bytes(*paths[i], kMaxFontBytes, f.data)) {
      log_error("font {}: cannot read the file ({}); texts in this weight are not drawn", *paths[i], *err);
      continue;
    }
    if (f.data.empty()) {
      log_error("font {}: the file is empty; texts in this weight are not drawn", *paths[i]);
      continue;
    }
    f.ok = stbtt_InitFont(&f.info, f.data.data(), stbtt_GetFontOffsetForIndex(f.data.data(), 0)) != 0;
    if (!f.ok) log_error("font {}: not a TrueType font; texts in this weight are not drawn", *paths[i]);
  }
  m->begin_atlas();
}

FontAtlas::~FontAtlas() {
  if (m->packing) stbtt_PackEnd(&m->pack);
}

bool FontAtlas::has_font(bool bold) const { return m->fonts[bold ? 1 : 0].ok; }

float FontAtlas::line_height(float size_px, bool bold) const {
  return m->line_height(*m->face(bold, to_px(size_px)), 1.0f);
}

// Can bake and therefore restart the atlas, making quads from earlier layout() calls stale;
// compare generation() if such quads are kept.
glm::vec2 FontAtlas::measure(std::string_view text, float size_px, bool bold, float wrap_width,
                             float line_spacing) const {
  Face* f = m->face(bold, to_px(size_px));
  if (!has_font(bold)) return {0, 0};
  m->break_lines(text, f, wrap_width);
  float w = 0;
  for (const Line& l : m->lines) w = std::max(w, l.width);
  return {w, m->line_height(*f, line_spacing) * static_cast<float>(m->lines.size())};
}

void FontAtlas::layout(const UiText& t, std::vector<GlyphQuad>& out) const {
  if (!has_font(t.bold) || t.text.empty()) return;
  Face* f = m->face(t.bold, to_px(t.size_px));
  // Taken after face(), whose own restart does no harm here because no quad has been placed yet.
  uint32_t generation = m->generation;
  size_t first_out = out.size();
  float box_w = t.max.x - t.min.x, box_h = t.max.y - t.min.y;
  m->break_lines(t.text, f, t.wrap ? box_w : 0.0f);

  float lh = m->line_height(*f, t.line_spacing);
  float block_h = lh * static_cast<float>(m->lines.size());
  float y = t.min.y;
  // A block taller than the box gives a negative offset and spills over equally at top and bottom.
  if (t.valign == VAlign::Middle) y += (box_h - block_h) * 0.5f;
  if (t.valign == VAlign::Bottom) y += box_h - block_h;
  const float inv = 1.0f / kAtlasSize;

  for (const Line& line : m->lines) {
    float x = t.min.x;
    if (t.halign == HAlign::Center) x += (box_w - line.width) * 0.5f;
    if (t.halign == HAlign::Right) x += box_w - line.width;
    // Whole-pixel pens keep glyphs baked at 1x sharp.
    x = std::round(x);
    // Just the baseline is rounded; y keeps its fraction, so a line height of 18.6 does not drift
    // over many lines.
    float baseline = std::round(y + f->ascent);
    size_t i = line.begin;
    while (i < line.end) {
      uint32_t cp = next_codepoint(t.text, i);
      if (cp == '\r') continue;
      const stbtt_packedchar* g = m->glyph(f, cp);
      // Glyphs without pixels add no quad but still move the pen below.
      if (cp != ' ' && g->x1 > g->x0) {
        GlyphQuad q;
        q.min = {x + g->xoff, baseline + g->yoff};
        q.max = {x + g->xoff2, baseline + g->yoff2};
        q.uv_min = {g->x0 * inv, g->y0 * inv};
        q.uv_max = {g->x1 * inv, g->y1 * inv};
        out.push_back(q);
      }
      x += g->xadvance;
    }
    y += lh;
  }
  // The atlas started afresh halfway through: what was laid out points at glyphs that are gone.
  if (m->generation != generation) {
    // Drops this text's quads alone; what the caller had in out before stays, and generation()
    // tells it that those need a new layout.
    out.resize(first_out);
    layout(t, out);
  }
}

const std::vector<uint8_t>& FontAtlas::pixels() const { return m->pixels; }
uint32_t FontAtlas::revision() const { return m->revision; }
uint32_t FontAtlas::generation() const { return m->generation; }
// Counts the faces since the last restart, so the number can fall.
int FontAtlas::baked_sizes() const { return static_cast<int>(m->faces.size()); }

// Needs i < s.size(). At least one byte is consumed per call, so loops over malformed text still
// end.
uint32_t next_codepoint(std::string_view s, size_t& i) {
  constexpr uint32_t kBad = 0xFFFD;
  auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  uint8_t c = byte(i++);
  if (c < 0x80) return c;
  int extra = (c >= 0xF0 && c < 0xF8) ? 3 : (c >= 0xE0) ? 2 : (c >= 0xC0) ? 1 : -1;
  if (extra < 0) return kBad;
  // The mask keeps the lead byte's payload. For C3 A9, extra is 1: C3 & 1F = 3, then (3 << 6) | 29
  // = E9, which is é.
  uint32_t cp = c & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // The offending byte is not consumed, so the next call starts on it and a cut-off sequence
    // does not swallow the character after it.
    if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return kBad;
    cp = (cp << 6) | (byte(i++) & 0x3F);
  }
  return cp;
}

float canvas_scale(glm::vec2 window, glm::vec2 ref, float match) {
  if (window.x <= 0 || window.y <= 0 || ref.x <= 0 || ref.y <= 0) return 1.0f;
  // Blending logarithms makes doubling and halving cancel out. A 2560 x 720 window on a 1280 x 720
  // reference gives lw = 1 and lh = 0, so match 0.5 yields 2^0.5, about 1.41.
  float lw = std::log2(window.x / ref.x), lh = std::log2(window.y / ref.y);
  return std::exp2(lw + (lh - lw) * clamp01(match));
}

}  // namespace ks::render
