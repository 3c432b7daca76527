#include "scenes/game_play/dressing_pictures.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace ks {

namespace {

std::shared_ptr<Texture> paint_texture(int w, int h, const std::function<Vec4(float u, float v)>& at) {
  std::vector<uint8_t> px(size_t(w * h * 4));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Vec4 c = glm::clamp(at((float(x) + 0.5f) / float(w), (float(y) + 0.5f) / float(h)), 0.0f, 1.0f);
      for (int k = 0; k < 4; ++k) px[size_t((y * w + x) * 4 + k)] = uint8_t(std::lround(c[k] * 255.0f));
    }
  return Texture::from_pixels(w, h, std::move(px));
}

}  // namespace

// Each picture is painted once a run and shared by every scene build after: a texture the renderer
// has seen keeps its place there, so fresh copies at each level start would pile up.

// Ripples: soft bands that wrap seamlessly in both directions.
std::shared_ptr<Texture> water_picture() {
  static const std::shared_ptr<Texture> picture = paint_texture(64, 64, [](float u, float v) {
    const float a = std::sin((u + 0.15f * std::sin(v * 2.0f * kPi)) * 6.0f * kPi);
    const float b = std::sin((v + u) * 4.0f * kPi);
    const float f = 0.5f + 0.3f * a + 0.2f * b;
    return glm::mix(Vec4(0.10f, 0.32f, 0.52f, 1.0f), Vec4(0.55f, 0.78f, 0.92f, 1.0f), f * f);
  });
  return picture;
}

// One arrow head per tile, pointing along u.
std::shared_ptr<Texture> chevron_picture() {
  static const std::shared_ptr<Texture> picture = paint_texture(32, 16, [](float u, float v) {
    const float d = std::abs(v - 0.5f);  // 0 on the centre line
    const float edge = u - (0.35f + d);  // a ">" of width 0.3
    const bool on = edge > 0.0f && edge < 0.3f;
    return on ? Vec4(1.0f, 0.72f, 0.1f, 1.0f) : Vec4(0.08f, 0.08f, 0.09f, 1.0f);
  });
  return picture;
}

// A lit band of "letters": columns of dots three wide with a gap between, some letters blank as
// spaces, the way a news ticker reads from afar.
std::shared_ptr<Texture> ticker_picture() {
  static const std::shared_ptr<Texture> picture = paint_texture(192, 12, [](float u, float v) {
    const uint32_t col = uint32_t(u * 192.0f), row = uint32_t(v * 12.0f);
    const uint32_t letter = col / 4;
    uint32_t h = (letter * 2654435761u) ^ (row * 40503u) ^ ((col % 4) * 97u);
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    const bool space = (letter * 2654435761u >> 28) < 3;
    const bool dot = !space && col % 4 != 3 && row >= 2 && row <= 9 && (h & 3u) != 0;
    return dot ? Vec4(1.0f, 0.35f, 0.12f, 1.0f) : Vec4(0.05f, 0.04f, 0.04f, 1.0f);
  });
  return picture;
}

// Diagonal colour bands of an advert, seamless when they slide.
std::shared_ptr<Texture> poster_picture(Vec4 tint) {
  // A level's few tints, the same every build.
  static std::vector<std::pair<Vec4, std::shared_ptr<Texture>>> painted;
  for (const auto& [t, picture] : painted)
    if (t == tint) return picture;
  auto picture = paint_texture(64, 64, [tint](float u, float v) {
    const float t = u + v;
    const int band = int(std::floor(t * 4.0f)) & 3;
    const Vec4 colors[4] = {tint, Vec4(0.97f, 0.95f, 0.9f, 1.0f), Vec4(Vec3(tint) * 0.45f, 1.0f),
                            Vec4(0.98f, 0.8f, 0.2f, 1.0f)};
    return colors[band];
  });
  painted.emplace_back(tint, picture);
  return picture;
}

std::shared_ptr<Material> pictured(std::shared_ptr<Texture> tex, Vec2 tiles, float glow) {
  auto m = std::make_shared<Material>(Vec4(1.0f));
  m->texture = std::move(tex);
  m->texture_scale = tiles;
  if (glow > 0.0f) {
    m->emission_color = Vec4(glow, glow, glow, 1.0f);
    m->enable_keyword("_EMISSION");
  }
  return m;
}

}  // namespace ks
