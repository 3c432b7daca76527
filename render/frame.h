#pragma once
// What one frame shows, as plain data. The scene extractor fills a FrameData from the engine's objects;
// a Renderer draws it and never sees an engine object. Keep one FrameData alive and call clear() every
// frame: the vectors keep their capacity, so a steady scene allocates nothing.
//
// Conventions follow the engine: metres, +Y up, +Z forward (left-handed), angles in degrees. The UI is in
// window pixels with the origin at the top-left corner.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/math.h"

namespace ks::render {

/// Built-in meshes, all unit-sized and centred on the origin:
/// Box 1x1x1; Cylinder diameter 1, height 1 along Y; Plane 1x1 in XZ facing +Y; Ramp a wedge in the
/// unit box rising from the bottom at -Z to the top at +Z; Sphere diameter 1; Quad 1x1 in XY facing -Z.
enum class Mesh : uint8_t { Box, Cylinder, Plane, Ramp, Sphere, Quad, Count };
inline constexpr int kMeshCount = static_cast<int>(Mesh::Count);

/// One mesh drawn once. A composed model is several items.
struct DrawItem {
  Mesh mesh = Mesh::Box;
  glm::mat4 world{1.0f};
  glm::vec4 color{1.0f};     ///< alpha below 1 draws the item blended, after the opaque ones
  glm::vec3 emission{0.0f};  ///< added after lighting, so a lamp glows in the dark
  int texture = -1;          ///< renderer texture id, -1 for none
  glm::vec2 tex_offset{0.0f};
  glm::vec2 tex_scale{1.0f};
  uint8_t layer = 0;  ///< 0..31, for the camera's per-layer cull distances
};

struct Light {
  enum class Kind : uint8_t { Point, Spot };
  Kind kind = Kind::Point;
  glm::vec3 position{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};  ///< spot lights shine along this
  glm::vec3 color{1.0f};
  float intensity = 1.0f;
  float range = 10.0f;
  float spot_angle_deg = 30.0f;  ///< full cone angle
};

struct Sun {
  glm::vec3 direction{0.3f, -1.0f, 0.4f};  ///< the way the light travels
  glm::vec3 color{1.0f, 0.96f, 0.88f};
  float intensity = 1.0f;
  glm::vec3 ambient{0.35f, 0.38f, 0.45f};
};

struct Camera {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  ///< looks along rotation * +Z
  float fov_deg = 60.0f;                       ///< vertical field of view
  float near = 0.3f;
  float far = 1000.0f;
  std::array<float, 32> layer_cull{};  ///< per-layer draw distance; 0 means the far plane
  glm::vec4 clear_color{0.19f, 0.3f, 0.47f, 1.0f};
};

struct Sky {
  bool enabled = true;
  glm::vec3 top{0.25f, 0.45f, 0.85f};
  glm::vec3 horizon{0.75f, 0.85f, 0.95f};
  glm::vec3 bottom{0.35f, 0.33f, 0.3f};
  int texture = -1;  ///< equirectangular picture; replaces the gradient when set
  glm::vec3 tint{1.0f};
  float exposure = 1.0f;
  float rotation_deg = 0.0f;  ///< about the vertical axis
};

enum class FogMode : uint8_t { Linear, Exponential, ExponentialSquared };

struct Fog {
  bool enabled = false;
  FogMode mode = FogMode::ExponentialSquared;
  glm::vec3 color{0.5f};
  float density = 0.01f;  ///< for the exponential modes
  float start = 0.0f;     ///< linear fog is none at start and complete at end
  float end = 300.0f;
};

/// A camera-facing square, for particles.
struct Billboard {
  glm::vec3 position{0.0f};
  float size = 1.0f;
  glm::vec4 color{1.0f};
  int texture = -1;  ///< -1 draws a soft round spot
};

enum class Fill : uint8_t { None, Horizontal, Vertical, Radial };

/// A UI rectangle in window pixels (origin top-left).
struct UiQuad {
  glm::vec2 min{0.0f}, max{0.0f};
  glm::vec4 color{1.0f};
  int texture = -1;
  glm::vec4 uv{0.0f, 0.0f, 1.0f, 1.0f};  ///< u0, v0, u1, v1, v0 at the top
  float fill = 1.0f;                     ///< 0..1 of the rectangle shown
  Fill fill_kind = Fill::None;
  bool fill_reverse = false;  ///< from the right / bottom / counter-clockwise
};

enum class HAlign : uint8_t { Left, Center, Right };
enum class VAlign : uint8_t { Top, Middle, Bottom };

/// A UI text laid out inside its rectangle. The text is only looked at during draw(), so a view of a
/// string owned by the scene is enough.
struct UiText {
  glm::vec2 min{0.0f}, max{0.0f};
  std::string_view text;
  float size_px = 24.0f;
  glm::vec4 color{1.0f};
  HAlign halign = HAlign::Left;
  VAlign valign = VAlign::Top;
  bool bold = false;
  bool wrap = false;
  float line_spacing = 1.0f;
};

/// Quads and texts interleaved in draw order (later ones on top).
using UiDraw = std::variant<UiQuad, UiText>;

struct FrameData {
  Camera camera;
  Sun sun;
  Sky sky;
  Fog fog;
  std::vector<Light> lights;
  std::vector<DrawItem> items;
  std::vector<Billboard> billboards;
  std::vector<UiDraw> ui;

  /// Empties the lists, keeping their storage, and resets the scene-wide settings.
  void clear() {
    camera = Camera{};
    sun = Sun{};
    sky = Sky{};
    fog = Fog{};
    lights.clear();
    items.clear();
    billboards.clear();
    ui.clear();
  }
};

/// Limits of one frame; extra lights are dropped, farthest from the camera first.
inline constexpr int kMaxLights = 16;
/// Lights that may touch one object; the nearest to the camera win.
inline constexpr int kMaxLightsPerObject = 8;

class Renderer {
 public:
  Renderer() : m_serial(next_serial()) {}
  virtual ~Renderer() = default;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;
  /// Tells renderers apart for the lifetime of the process (texture ids belong to one renderer).
  uint64_t serial() const { return m_serial; }
  /// Draws one frame into the current framebuffer of w x h pixels.
  virtual void draw(const FrameData& frame, int width, int height) = 0;
  /// Loads a picture file once (later calls with the same path return the same id); -1 on failure.
  virtual int load_texture(const std::string& path) = 0;
  /// Makes a texture from 8-bit RGBA pixels, top row first; returns its id.
  virtual int texture_rgba(int width, int height, const uint8_t* rgba) = 0;
  /// Replaces the pixels of a texture made by texture_rgba or load_texture.
  virtual void update_texture(int id, int width, int height, const uint8_t* rgba) = 0;
  /// Size of a texture in pixels, {0, 0} for an unknown id.
  virtual glm::ivec2 texture_size(int id) const = 0;
  /// Draw calls issued by the last draw().
  virtual int draw_calls() const = 0;
  /// Mesh triangles the last draw() sent (0 where nothing is drawn).
  virtual int triangles() const { return 0; }
  /// Whether drawing really happens (false for the null renderer).
  virtual bool draws_pixels() const = 0;
  /// Draws the 3D scene at this fraction of the window's resolution (clamped to 0.25..1) and scales it
  /// up; the UI stays sharp at full size. The GL renderer starts below 1 on a software rasteriser.
  virtual void set_render_scale(float scale) { (void)scale; }
  /// The fraction set_render_scale chose; 1 for renderers that always draw at full size.
  virtual float render_scale() const { return 1.0f; }

 private:
  static uint64_t next_serial() {
    static uint64_t n = 0;
    return ++n;
  }
  uint64_t m_serial;
};

/// The OpenGL 3.3 core renderer; needs a current GL context (see Window).
std::unique_ptr<Renderer> make_gl_renderer();
/// Draws nothing but counts the draw calls the GL renderer would issue; for headless runs.
std::unique_ptr<Renderer> make_null_renderer();

}  // namespace ks::render
