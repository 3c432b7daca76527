// The OpenGL 3.3 core renderer.
//
//   shaders        GLSL of the programs: lit meshes and sky (plain and textured), billboards, UI
//   helpers        compiling, textures, stream buffers
//   GlRenderer     resources, textures, baking, and draw(): opaque meshes, sky, blended meshes,
//                  billboards, UI
//
// Why geometry is baked. The machine this game must run on draws with Mesa's llvmpipe, a software
// rasteriser, where every instance of an instanced draw costs about 20 microseconds of fixed overhead on
// the game thread (300 objects: 6 ms), while transforming their ~40,000 vertices on the CPU costs well
// under a millisecond. So FramePlan groups instances by picture, and each group is baked here into one
// stream of world-space vertices and drawn with a single call. For the same reason lighting is worked
// out per vertex: per pixel each light costs a full-screen pass, per vertex it is nearly free; flat faces
// light the same either way, and large planes arrive in tiles (see FramePlan) so lamps and headlights
// still pool on roads and ground.
//
// Why the scene is drawn offscreen, and may be smaller than the window. What is left of llvmpipe's cost is
// per pixel (rasterising, depth tests, shading, the sky), so on a software rasteriser the 3D pass goes
// into a target at render_scale() of the window's size (0.6 of the pixels' side is 0.36 of their number)
// and is stretched over the window. The window has no depth buffer and the target is BGRA, which lets
// llvmpipe do that stretch, when it samples the nearest texel, on its linear path instead of running a
// compiled shader per pixel (a bilinear stretch of a 1280x720 window cost about 3 ms more CPU a frame);
// on a GPU the stretch is bilinear. The UI is drawn after it at full size, so text and buttons stay sharp, and
// screenshots read the window, which holds the finished frame.
//
// What a pixel costs there, as counted: about the same whether it is drawn or fails the depth test, and
// the partly covered blocks along every triangle's edges are shaded once for each triangle touching
// them. So the pieces that pay are fewer, larger triangles (back faces dropped while baking, faces with a
// centre vertex as fans of four rather than grids, large planes joined wherever no light needs their
// vertices) and fewer pixels: the sky dome stops where the ground in view ends (see sky_cut).
//
// Fog is worked out per vertex too: per pixel its exp() was a tenth of a level's frame on llvmpipe, and
// large planes arrive in blocks and tiles small enough for it to interpolate smoothly.
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string_view>
#include <unordered_map>

#include "engine/log.h"
#include "engine/ui.h"
#include "render/frame_plan.h"
#include "render/image.h"
#include "render/meshes.h"
#include "render/text.h"

namespace ks::render {

namespace {

// ---------------------------------------------------------------------------------------------- shaders

constexpr const char* kLitVs = R"(
const int MAX_LIGHTS = 16;
layout(location = 0) in vec3 a_pos;       // world space
layout(location = 1) in vec3 a_normal;    // world space, unit length
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
layout(location = 4) in vec4 a_emission;
layout(location = 5) in uvec4 a_lights0;  // indices into the light arrays, 255 ends the list
layout(location = 6) in uvec4 a_lights1;
uniform mat4 u_view_proj;
uniform vec3 u_to_sun;
uniform vec3 u_sun_color;
uniform vec3 u_ambient;
uniform vec4 u_light_pos[MAX_LIGHTS];    // position, range
uniform vec4 u_light_dir[MAX_LIGHTS];    // direction, cosine of the cone's edge
uniform vec4 u_light_color[MAX_LIGHTS];  // colour x intensity, cosine where the cone is full
uniform vec3 u_camera;
uniform vec3 u_camera_forward;
uniform int u_light_slots;  // kMaxLightsPerObject, as a uniform (see main)
// Few varyings: a software rasteriser sets every one up per triangle. The view depth stands in for the
// distance in fog, as is usual.
#ifdef TEXTURED
out vec4 v_mul;  // colour x light, and how much of it the fog keeps; alpha
out vec3 v_add;  // emission, not darkened by the picture, and the fog, as much of each as shows
out vec2 v_uv;
#else
out vec4 v_lit;  // (colour x light + emission) fogged, alpha
#endif

vec3 local_light(uint i, vec3 p, vec3 n) {
  vec4 pr = u_light_pos[i];
  vec3 d = pr.xyz - p;
  float d2 = dot(d, d);
  vec3 l = d * inversesqrt(max(d2, 1e-8));
  float falloff = max(1.0 - d2 / (pr.w * pr.w), 0.0);
  vec4 dc = u_light_dir[i];
  vec4 col = u_light_color[i];
  float cone = smoothstep(dc.w, col.w, dot(-l, dc.xyz));
  return col.rgb * (max(dot(n, l), 0.0) * falloff * falloff * cone);
}

void main() {
  vec3 n = a_normal;
  // A touch of sky from above keeps faces the sun misses from going flat.
  vec3 light = u_ambient * (0.8 + 0.2 * n.y) + u_sun_color * max(dot(n, u_to_sun), 0.0);
  // The bound is a uniform so that the loop stays a loop: unrolled, a software rasteriser (which shades
  // several vertices at once and runs both sides of every branch) works out all eight slots for every
  // vertex; as a loop it stops as soon as the vertices shaded together have run out of lights, so the
  // many that no light reaches cost nothing here.
  for (int k = 0; k < u_light_slots; ++k) {
    uint i = k < 4 ? a_lights0[k] : a_lights1[k - 4];
    if (i == 255u) break;
    light += local_light(i, a_pos, n);
  }
  float keep = fog_keep(dot(a_pos - u_camera, u_camera_forward));
#ifdef TEXTURED
  v_mul = vec4(a_color.rgb * light * keep, a_color.a);
  v_add = a_emission.rgb * keep + u_fog_color * (1.0 - keep);
  v_uv = a_uv;
#else
  v_lit = vec4(mix(u_fog_color, a_color.rgb * light + a_emission.rgb, keep), a_color.a);
#endif
  gl_Position = u_view_proj * vec4(a_pos, 1.0);
}
)";

// Every fog mode in one branch-free formula (a shader branch costs both sides on a software
// rasteriser): keep = clamp(a * d + b) * exp(-c * d - (e * d)^2), the uniforms choosing the mode.
constexpr const char* kFogGlsl = R"(
uniform vec4 u_fog;  // a, b, c, e
uniform vec3 u_fog_color;
float fog_keep(float dist) {
  float e = u_fog.w * dist;
  return clamp(u_fog.x * dist + u_fog.y, 0.0, 1.0) * exp(-u_fog.z * dist - e * e);
}
)";

constexpr const char* kLitFs = R"(
#ifdef TEXTURED
in vec4 v_mul;
in vec3 v_add;
in vec2 v_uv;
uniform sampler2D u_texture;
#else
in vec4 v_lit;
#endif
out vec4 o_color;
void main() {
#ifdef TEXTURED
  vec4 t = texture(u_texture, v_uv);
  o_color = vec4(t.rgb * v_mul.rgb + v_add, t.a * v_mul.a);  // the fog mixed in already
#else
  o_color = v_lit;
#endif
}
)";

constexpr const char* kSkyVs = R"(#version 330 core
layout(location = 0) in vec3 a_pos;  // on a sphere of radius 0.5
uniform mat4 u_view_rot_proj;
uniform vec3 u_top;
uniform vec3 u_horizon;
uniform vec3 u_bottom;
uniform float u_floor;  // sine of how far under the horizon the dome reaches
out vec3 v_dir;
out vec3 v_gradient;
void main() {
  vec3 p = a_pos;
  // The lowest ring drawn is raised to the floor, under which the ground in view covers the sky (see
  // sky_cut): the same direction round, that height.
  if (p.y < -0.5 * u_floor) {
    vec2 across = p.xz / max(length(p.xz), 1e-6) * sqrt(1.0 - u_floor * u_floor);
    p = vec3(across.x, -u_floor, across.y) * 0.5;
  }
  v_dir = p;
  // The gradient changes slowly over the dome's rings, so working it out per vertex loses nothing.
  float y = normalize(p).y;
  v_gradient = mix(u_horizon, y >= 0.0 ? u_top : u_bottom, sqrt(abs(y)));
  vec4 c = u_view_rot_proj * vec4(p, 1.0);
  gl_Position = c.xyww;  // on the far plane, behind everything drawn before
}
)";

constexpr const char* kSkyFs = R"(
in vec3 v_dir;
in vec3 v_gradient;
uniform sampler2D u_texture;
uniform vec3 u_tint;
uniform float u_rotation;  // radians
out vec4 o_color;
void main() {
#ifdef TEXTURED
  vec3 d = normalize(v_dir);
  float u = (atan(d.x, d.z) - u_rotation) / 6.2831853 + 0.5;
  float v = acos(clamp(d.y, -1.0, 1.0)) / 3.1415927;
  o_color = vec4(texture(u_texture, vec2(u, v)).rgb * u_tint, 1.0);
#else
  o_color = vec4(v_gradient, 1.0);
#endif
}
)";

constexpr const char* kBillboardVs = R"(
layout(location = 0) in vec3 a_pos;  // world space, already turned to the camera
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_view_proj;
uniform vec3 u_camera;
out vec2 v_uv;
out vec4 v_color;
out float v_fog_keep;
void main() {
  v_uv = a_uv;
  v_fog_keep = fog_keep(length(a_pos - u_camera));
  v_color = vec4(mix(u_fog_color, a_color.rgb, v_fog_keep), a_color.a);
  gl_Position = u_view_proj * vec4(a_pos, 1.0);
}
)";

constexpr const char* kBillboardFs = R"(
in vec2 v_uv;
in vec4 v_color;
in float v_fog_keep;
uniform sampler2D u_texture;
uniform vec3 u_fog_color;
out vec4 o_color;
void main() {
#ifdef TEXTURED
  vec4 t = texture(u_texture, v_uv);
  o_color = vec4(mix(u_fog_color, t.rgb * v_color.rgb, v_fog_keep), t.a * v_color.a);
#else
  vec2 c = v_uv * 2.0 - 1.0;  // a soft round spot
  o_color = vec4(v_color.rgb, v_color.a * clamp(1.0 - dot(c, c), 0.0, 1.0));
#endif
}
)";

constexpr const char* kUiVs = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = vec4(a_pos.x / u_screen.x * 2.0 - 1.0, 1.0 - a_pos.y / u_screen.y * 2.0, 0.0, 1.0);
}
)";

// The font atlas is bound with its coverage swizzled into alpha over white, so text, flat quads and
// pictures all come out as colour times one texel.
constexpr const char* kUiFs = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
out vec4 o_color;
void main() { o_color = v_color * texture(u_texture, v_uv); }
)";

// The offscreen scene stretched over the window: two triangles making the window's rectangle, no vertex
// buffer. A rectangle, not one oversized triangle, because llvmpipe only copies rectangles on its fast
// path.
constexpr const char* kPresentVs = R"(#version 330 core
out vec2 v_uv;
void main() {
  int k = gl_VertexID;
  vec2 p = vec2((k == 1 || k == 2 || k == 4) ? 1.0 : -1.0, (k == 2 || k == 4 || k == 5) ? 1.0 : -1.0);
  v_uv = p * 0.5 + 0.5;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

constexpr const char* kPresentFs = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_texture;
out vec4 o_color;
void main() { o_color = vec4(texture(u_texture, v_uv).rgb, 1.0); }
)";

/// How much further under the horizon than the ground in view covers the sky dome is drawn, so that no
/// row of pixels falls between the two.
constexpr float kSkyMarginDeg = 1.0f;

/// Render scale where the renderer string names a software rasteriser.
constexpr float kSoftwareRenderScale = 0.6f;

constexpr const char* kHeader = "#version 330 core\n";
constexpr const char* kTexturedHeader = "#version 330 core\n#define TEXTURED 1\n";

// ---------------------------------------------------------------------------------------------- helpers

GLuint compile(GLenum type, std::initializer_list<const char*> parts, const char* name) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, static_cast<GLsizei>(parts.size()), parts.begin(), nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char buf[2048];
    glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
    log_error("shader {} does not compile: {}", name, buf);
  }
  return s;
}

GLuint program(std::initializer_list<const char*> vs, std::initializer_list<const char*> fs, const char* name) {
  GLuint v = compile(GL_VERTEX_SHADER, vs, name);
  GLuint f = compile(GL_FRAGMENT_SHADER, fs, name);
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char buf[2048];
    glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
    log_error("shader {} does not link: {}", name, buf);
  }
  glDeleteShader(v);
  glDeleteShader(f);
  return p;
}

struct FogUniforms {
  GLint terms = -1, color = -1;
  void locate(GLuint prog) {
    terms = glGetUniformLocation(prog, "u_fog");
    color = glGetUniformLocation(prog, "u_fog_color");
  }
  void set(const Fog& fog) const {
    glm::vec4 t(0, 1, 0, 0);  // no fog: keep everything
    if (fog.enabled) {
      switch (fog.mode) {
        case FogMode::Linear: {
          float span = std::max(fog.end - fog.start, 1e-4f);
          t = {-1.0f / span, fog.end / span, 0, 0};
          break;
        }
        case FogMode::Exponential: t = {0, 1, fog.density, 0}; break;
        case FogMode::ExponentialSquared: t = {0, 1, 0, fog.density}; break;
      }
    }
    glUniform4fv(terms, 1, &t.x);
    glUniform3fv(color, 1, &fog.color.x);
  }
};

struct Texture {
  GLuint id = 0;
  int width = 0, height = 0;
  bool alpha = false;
};

void* offset(size_t bytes) { return reinterpret_cast<void*>(bytes); }

uint8_t to_byte(float v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0f)); }

// Data written every frame goes round a ring of buffers: the one filled now was last drawn from frames
// ago, so writing it never waits for the GPU, and its storage is kept instead of orphaned (orphaning
// makes a software driver allocate and fault in fresh memory every frame).
struct StreamBuffer {
  static constexpr int kMaxRing = 3;
  GLuint ids[kMaxRing] = {};
  size_t capacity[kMaxRing] = {};
  int ring = kMaxRing;
  int next = 0;

  /// A ring of three lets a GPU draw two frames behind the one being filled. A software rasteriser
  /// under X finishes a frame before its swap returns, so two are enough there, and each one is a
  /// whole copy of the level's vertices in the driver's memory (2.3 MB for the busiest level).
  void create(int buffers) {
    ring = buffers < 1 ? 1 : (buffers > kMaxRing ? kMaxRing : buffers);
    glGenBuffers(kMaxRing, ids);
  }
  void destroy() { glDeleteBuffers(kMaxRing, ids); }
  /// Fills the next buffer of the ring and leaves it bound to target.
  void fill(GLenum target, const void* data, size_t bytes) {
    const int i = next;
    next = (next + 1) % ring;
    glBindBuffer(target, ids[i]);
    if (bytes > capacity[i]) {
      // An eighth to spare: a level's vertex count moves little from frame to frame, and each of
      // the ring's buffers is a copy in a software driver's memory.
      capacity[i] = bytes + bytes / 8;
      glBufferData(target, static_cast<GLsizeiptr>(capacity[i]), nullptr, GL_DYNAMIC_DRAW);
    }
    if (bytes) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
  }
};

/// A mesh vertex placed in the world, with its instance's material and lights.
struct BakedVertex {
  glm::vec3 position;
  glm::vec3 normal;
  glm::vec2 uv;
  uint8_t color[4];
  uint8_t emission[4];
  uint8_t lights[kMaxLightsPerObject];
};

struct BillboardVertex {
  glm::vec3 position;
  glm::vec2 uv;
  uint8_t color[4];
};

/// Index ranges of one frame's baked batches.
struct DrawRange {
  int texture;
  uint32_t first, count;
};

// ------------------------------------------------------------------------------------------- GlRenderer

class GlRenderer final : public Renderer {
 public:
  GlRenderer();
  ~GlRenderer() override;
  void draw(const FrameData& frame, int width, int height) override;
  int load_texture(const std::string& path) override;
  int texture_rgba(int width, int height, const uint8_t* rgba) override;
  void update_texture(int id, int width, int height, const uint8_t* rgba) override;
  glm::ivec2 texture_size(int id) const override;
  int draw_calls() const override { return m_draw_calls; }
  int triangles() const override { return static_cast<int>(m_baked_indices.size() / 3); }
  bool draws_pixels() const override { return true; }
  void set_render_scale(float scale) override { m_render_scale = std::clamp(scale, 0.25f, 1.0f); }
  float render_scale() const override { return m_render_scale; }

 private:
  GLuint texture_or_white(int id) const;
  bool has_texture(int id) const { return id >= 0 && static_cast<size_t>(id) < m_textures.size(); }
  void upload(Texture& t, int width, int height, const uint8_t* rgba);
  void bake_meshes();
  void bake_billboards();
  void draw_lit(size_t begin, size_t end);
  /// How far down the sky dome is drawn this frame: the sine of its floor under the horizon (1 for the
  /// whole dome) and the indices that reach it.
  struct SkyCut {
    float floor_sin;
    GLsizei indices;
  };
  SkyCut sky_cut() const;
  void draw_sky(const Sky& sky);
  void draw_billboards(const Fog& fog);
  void draw_ui(int width, int height);
  void ensure_scene_target(int width, int height);
  void present_scene(GLuint target, int width, int height);

  // Plain and textured variants of the lit, sky and billboard programs: llvmpipe runs both sides of a
  // branch, so a texture fetch behind a uniform flag would cost every pixel anyway.
  GLuint m_lit[2] = {}, m_sky[2] = {}, m_billboard[2] = {}, m_ui = 0;
  struct LitUniforms {
    GLint view_proj, texture, camera, camera_forward, to_sun, sun_color, ambient, light_pos, light_dir, light_color;
    FogUniforms fog;
  } m_lu[2]{};
  struct SkyUniforms {
    GLint view_rot_proj, top, horizon, bottom, texture, tint, rotation, floor;
  } m_su[2]{};
  struct BillboardUniforms {
    GLint view_proj, camera, texture;
    FogUniforms fog;
  } m_bu[2]{};
  GLint m_ui_screen = -1;
  GLuint m_present = 0, m_present_vao = 0;
  GLuint m_scene_fbo = 0, m_scene_color = 0, m_scene_depth = 0;
  int m_scene_width = 0, m_scene_height = 0;
  int m_failed_width = 0, m_failed_height = 0;  ///< a size the driver would not make a target of
  float m_render_scale = 1.0f;

  MeshData m_mesh_data[kMeshCount][kDetailCount];
  GLuint m_sky_vao = 0, m_sky_vbo = 0, m_sky_ebo = 0;
  /// The dome's rings at and under the horizon, top down: the height of each on the unit dome, and how
  /// many of its indices draw it down to that ring. The last is its bottom: the whole dome.
  struct SkyRing {
    float y;
    GLsizei indices;
  };
  std::vector<SkyRing> m_sky_rings;
  GLuint m_lit_vao = 0, m_billboard_vao = 0, m_ui_vao = 0, m_ui_ebo = 0;
  StreamBuffer m_lit_vertices, m_lit_indices, m_billboard_vertices, m_billboard_indices, m_ui_vertices;
  size_t m_ui_quads_indexed = 0;
  GLuint m_white = 0, m_atlas = 0;
  uint32_t m_atlas_revision = 0;
  GLuint m_sampler_repeat = 0, m_sampler_clamp = 0, m_sampler_flat = 0;  // flat: bilinear, no mipmaps
  GLuint m_sampler_nearest = 0;
  static constexpr uint32_t kFlushEveryIndices = 3 * 1500;
  uint32_t m_unflushed = 0;  ///< indices drawn on a software rasteriser since the last flush
  bool m_software = false;   ///< a software rasteriser: cheaper filtering of pictures and of the stretch

  std::vector<BakedVertex> m_baked;
  /// Per mesh triangle, the plane it lies in within the mesh's own frame: cross(b - a, c - a), and its
  /// dot product with a.
  std::vector<glm::vec4> m_mesh_faces[kMeshCount][kDetailCount];
  /// Where a mesh vertex went in m_baked for the instance being baked (valid where its stamp matches).
  std::vector<uint32_t> m_vertex_stamp, m_vertex_slot;
  uint32_t m_bake_stamp = 0;
  std::vector<uint32_t> m_baked_indices;
  std::vector<DrawRange> m_ranges;
  std::vector<BillboardVertex> m_bill_vertices;
  std::vector<uint32_t> m_bill_indices;
  std::vector<DrawRange> m_bill_ranges;

  std::vector<Texture> m_textures;
  std::vector<uint8_t> m_texture_alpha;
  std::unordered_map<std::string, int> m_by_path;
  FontAtlas m_fonts;
  FramePlan m_plan;
  int m_draw_calls = 0;
};

GlRenderer::GlRenderer() {
  // A text field's caret stands where this atlas's pens reach.
  ui::set_text_measure(
      [this](std::string_view text, float size_px, bool bold) { return m_fonts.measure(text, size_px, bold).x; });
  for (int t = 0; t < 2; ++t) {
    const char* variant = t ? kTexturedHeader : kHeader;
    GLuint lit = m_lit[t] = program({variant, kFogGlsl, kLitVs}, {variant, kLitFs}, t ? "lit textured" : "lit");
    auto u = [&](const char* n) { return glGetUniformLocation(lit, n); };
    m_lu[t] = {u("u_view_proj"),
               u("u_texture"),
               u("u_camera"),
               u("u_camera_forward"),
               u("u_to_sun"),
               u("u_sun_color"),
               u("u_ambient"),
               u("u_light_pos"),
               u("u_light_dir"),
               u("u_light_color"),
               {}};
    m_lu[t].fog.locate(lit);
    glUseProgram(lit);
    glUniform1i(u("u_light_slots"), kMaxLightsPerObject);

    GLuint sky = m_sky[t] = program({kSkyVs}, {variant, kSkyFs}, t ? "sky textured" : "sky");
    auto su = [&](const char* n) { return glGetUniformLocation(sky, n); };
    m_su[t] = {su("u_view_rot_proj"), su("u_top"),  su("u_horizon"),  su("u_bottom"),
               su("u_texture"),       su("u_tint"), su("u_rotation"), su("u_floor")};

    GLuint bb = m_billboard[t] =
        program({kHeader, kFogGlsl, kBillboardVs}, {variant, kBillboardFs}, t ? "billboard textured" : "billboard");
    m_bu[t] = {glGetUniformLocation(bb, "u_view_proj"),
               glGetUniformLocation(bb, "u_camera"),
               glGetUniformLocation(bb, "u_texture"),
               {}};
    m_bu[t].fog.locate(bb);
  }
  m_ui = program({kUiVs}, {kUiFs}, "ui");
  m_ui_screen = glGetUniformLocation(m_ui, "u_screen");
  glUseProgram(m_ui);
  glUniform1i(glGetUniformLocation(m_ui, "u_texture"), 0);
  m_present = program({kPresentVs}, {kPresentFs}, "present");
  glUseProgram(m_present);
  glUniform1i(glGetUniformLocation(m_present, "u_texture"), 0);
  glGenVertexArrays(1, &m_present_vao);

  const char* gl_name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const std::string_view name = gl_name ? gl_name : "";
  const bool software =
      name.find("llvmpipe") != std::string_view::npos || name.find("softpipe") != std::string_view::npos;
  set_render_scale(software ? kSoftwareRenderScale : 1.0f);
  m_software = software;
  if (const char* env = std::getenv("KS_RENDER_SCALE")) {
    char* end = nullptr;
    float v = std::strtof(env, &end);
    if (end != env && v > 0) set_render_scale(v);
  }

  for (int i = 0; i < kMeshCount; ++i)
    for (int d = 0; d < kDetailCount; ++d) {
      const MeshData& mesh = m_mesh_data[i][d] = build_mesh(static_cast<Mesh>(i), static_cast<Detail>(d));
      for (size_t k = 0; k + 2 < mesh.indices.size(); k += 3) {
        const glm::vec3 a = mesh.vertices[mesh.indices[k]].position;
        const glm::vec3 face = glm::cross(mesh.vertices[mesh.indices[k + 1]].position - a,
                                          mesh.vertices[mesh.indices[k + 2]].position - a);
        m_mesh_faces[i][d].emplace_back(face, glm::dot(face, a));
      }
      m_vertex_stamp.resize(std::max(m_vertex_stamp.size(), mesh.vertices.size()), 0u);
    }
  m_vertex_slot.resize(m_vertex_stamp.size());

  // The sky dome is the one mesh drawn as it is.
  const MeshData& sphere = m_mesh_data[static_cast<int>(Mesh::Sphere)][0];
  glGenVertexArrays(1, &m_sky_vao);
  glBindVertexArray(m_sky_vao);
  glGenBuffers(1, &m_sky_vbo);
  glBindBuffer(GL_ARRAY_BUFFER, m_sky_vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sphere.vertices.size() * sizeof(Vertex)),
               sphere.vertices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), offset(offsetof(Vertex, position)));
  glGenBuffers(1, &m_sky_ebo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_sky_ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sphere.indices.size() * sizeof(uint16_t)),
               sphere.indices.data(), GL_STATIC_DRAW);
  // Its triangles run from the top down, ring by ring.
  float lowest = 1;
  for (size_t k = 0; k + 2 < sphere.indices.size(); k += 3) {
    float y = 1;
    for (size_t c = k; c < k + 3; ++c) y = std::min(y, 2.0f * sphere.vertices[sphere.indices[c]].position.y);
    if (y < lowest - 1e-4f) {  // the first triangle down to a lower ring
      if (lowest < 1e-4f) m_sky_rings.push_back({lowest, static_cast<GLsizei>(k)});
      lowest = y;
    }
  }
  m_sky_rings.push_back({-1, static_cast<GLsizei>(sphere.indices.size())});

  // The streamed VAOs get their attribute pointers each frame, once their ring buffer is chosen.
  glGenVertexArrays(1, &m_lit_vao);
  glBindVertexArray(m_lit_vao);
  for (GLuint a = 0; a <= 6; ++a) glEnableVertexAttribArray(a);
  glGenVertexArrays(1, &m_billboard_vao);
  glBindVertexArray(m_billboard_vao);
  for (GLuint a = 0; a <= 2; ++a) glEnableVertexAttribArray(a);
  glGenVertexArrays(1, &m_ui_vao);
  glBindVertexArray(m_ui_vao);
  glGenBuffers(1, &m_ui_ebo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ui_ebo);
  for (GLuint a = 0; a <= 2; ++a) glEnableVertexAttribArray(a);
  glBindVertexArray(0);
  for (StreamBuffer* b : {&m_lit_vertices, &m_lit_indices, &m_billboard_vertices, &m_billboard_indices, &m_ui_vertices})
    b->create(m_software ? 2 : StreamBuffer::kMaxRing);

  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &m_white);
  glBindTexture(GL_TEXTURE_2D, m_white);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glGenTextures(1, &m_atlas);
  glBindTexture(GL_TEXTURE_2D, m_atlas);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);

  auto sampler = [](GLenum min_filter, GLenum wrap) {
    GLuint s = 0;
    glGenSamplers(1, &s);
    glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(min_filter));
    glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(s, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrap));
    glSamplerParameteri(s, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrap));
    return s;
  };
  // On a software rasteriser pictures on meshes blend within one mipmap level, not between two: the
  // second level's fetches cost a tenth of a level's frame there.
  const GLenum mip = m_software ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR;
  m_sampler_repeat = sampler(mip, GL_REPEAT);
  m_sampler_clamp = sampler(mip, GL_CLAMP_TO_EDGE);
  m_sampler_flat = sampler(GL_LINEAR, GL_CLAMP_TO_EDGE);
  m_sampler_nearest = sampler(GL_NEAREST, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(m_sampler_nearest, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

GlRenderer::~GlRenderer() {
  ui::set_text_measure(nullptr);
  for (StreamBuffer* b : {&m_lit_vertices, &m_lit_indices, &m_billboard_vertices, &m_billboard_indices, &m_ui_vertices})
    b->destroy();
  GLuint buffers[] = {m_sky_vbo, m_sky_ebo, m_ui_ebo};
  glDeleteBuffers(3, buffers);
  GLuint vaos[] = {m_sky_vao, m_lit_vao, m_billboard_vao, m_ui_vao};
  glDeleteVertexArrays(4, vaos);
  glDeleteVertexArrays(1, &m_present_vao);
  if (m_scene_fbo) glDeleteFramebuffers(1, &m_scene_fbo);
  if (m_scene_color) glDeleteTextures(1, &m_scene_color);
  if (m_scene_depth) glDeleteRenderbuffers(1, &m_scene_depth);
  for (Texture& t : m_textures) glDeleteTextures(1, &t.id);
  glDeleteTextures(1, &m_white);
  glDeleteTextures(1, &m_atlas);
  GLuint samplers[] = {m_sampler_repeat, m_sampler_clamp, m_sampler_flat, m_sampler_nearest};
  glDeleteSamplers(4, samplers);
  for (GLuint p : {m_lit[0], m_lit[1], m_sky[0], m_sky[1], m_billboard[0], m_billboard[1], m_ui, m_present})
    glDeleteProgram(p);
}

// ------------------------------------------------------------------------------------------------ textures

void GlRenderer::upload(Texture& t, int width, int height, const uint8_t* rgba) {
  t.width = width;
  t.height = height;
  t.alpha = false;
  for (size_t i = 3, n = static_cast<size_t>(width) * height * 4; i < n; i += 4)
    if (rgba[i] < 250) {
      t.alpha = true;
      break;
    }
  if (!t.id) glGenTextures(1, &t.id);
  glBindTexture(GL_TEXTURE_2D, t.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glGenerateMipmap(GL_TEXTURE_2D);
}

int GlRenderer::texture_rgba(int width, int height, const uint8_t* rgba) {
  if (width <= 0 || height <= 0 || !rgba) return -1;
  Texture t;
  upload(t, width, height, rgba);
  m_textures.push_back(t);
  m_texture_alpha.push_back(t.alpha);
  return static_cast<int>(m_textures.size() - 1);
}

int GlRenderer::load_texture(const std::string& path) {
  auto it = m_by_path.find(path);
  if (it != m_by_path.end()) return it->second;
  Image img = load_image(path);
  int id = img.empty() ? -1 : texture_rgba(img.width, img.height, img.rgba.data());
  m_by_path.emplace(path, id);
  return id;
}

void GlRenderer::update_texture(int id, int width, int height, const uint8_t* rgba) {
  if (!has_texture(id) || width <= 0 || height <= 0 || !rgba) return;
  upload(m_textures[static_cast<size_t>(id)], width, height, rgba);
  m_texture_alpha[static_cast<size_t>(id)] = m_textures[static_cast<size_t>(id)].alpha;
}

glm::ivec2 GlRenderer::texture_size(int id) const {
  if (!has_texture(id)) return {0, 0};
  const Texture& t = m_textures[static_cast<size_t>(id)];
  return {t.width, t.height};
}

GLuint GlRenderer::texture_or_white(int id) const {
  return has_texture(id) ? m_textures[static_cast<size_t>(id)].id : m_white;
}

// -------------------------------------------------------------------------------------------------- baking

void GlRenderer::bake_meshes() {
  m_baked.clear();
  m_baked_indices.clear();
  m_ranges.clear();
  const glm::vec3 eye = m_plan.camera_position;
  for (const MeshBatch& batch : m_plan.batches) {
    DrawRange range{batch.texture, static_cast<uint32_t>(m_baked_indices.size()), 0};
    for (uint32_t k = batch.first; k < batch.first + batch.count; ++k) {
      const InstanceData& in = m_plan.instances[k];
      const int mi = static_cast<int>(in.mesh), di = static_cast<int>(in.detail);
      const MeshData& mesh = m_mesh_data[mi][di];
      const std::vector<glm::vec4>& faces = m_mesh_faces[mi][di];
      const glm::mat3 m(in.world);
      // Placements are translation, rotation and scale, for which the inverse transpose is M * S^-2.
      const glm::vec3 inv_s2(1.0f / std::max(glm::dot(m[0], m[0]), 1e-12f),
                             1.0f / std::max(glm::dot(m[1], m[1]), 1e-12f),
                             1.0f / std::max(glm::dot(m[2], m[2]), 1e-12f));
      const glm::vec3 t(in.world[3]);
      BakedVertex v{};
      for (int c = 0; c < 4; ++c) v.color[c] = to_byte(in.color[c]);
      for (int c = 0; c < 3; ++c) v.emission[c] = to_byte(in.emission[c]);
      std::copy(in.lights, in.lights + kMaxLightsPerObject, v.lights);
      // Only the vertices of the triangles kept are placed: about half of a closed mesh faces away.
      if (++m_bake_stamp == 0) {
        std::fill(m_vertex_stamp.begin(), m_vertex_stamp.end(), 0u);
        m_bake_stamp = 1;
      }
      auto baked = [&](uint16_t i) -> uint32_t {
        if (m_vertex_stamp[i] == m_bake_stamp) return m_vertex_slot[i];
        const Vertex& src = mesh.vertices[i];
        v.position = m * src.position + t;
        glm::vec3 n = m * (src.normal * inv_s2);
        float len2 = glm::dot(n, n);
        v.normal = len2 > 0 ? n * (1.0f / std::sqrt(len2)) : src.normal;
        v.uv = src.uv * glm::vec2(in.tex.z, in.tex.w) + glm::vec2(in.tex.x, in.tex.y);
        m_vertex_stamp[i] = m_bake_stamp;
        m_vertex_slot[i] = static_cast<uint32_t>(m_baked.size());
        m_baked.push_back(v);
        return m_vertex_slot[i];
      };
      // Back faces are dropped here rather than by the GPU: on a software rasteriser every triangle sent
      // costs its vertices' shading and its setup even when it is culled, and about half of a closed
      // mesh's triangles face away. The test is GL's own (the winding seen from the eye), so mirrored
      // placements come out as they would there. It is made in the mesh's own frame, where each face's
      // plane is known beforehand: for a linear map M, cross(Mu, Mv) . Mw = det(M) (cross(u, v) . w).
      const float det = glm::determinant(m);
      const bool local = std::isfinite(det) && std::abs(det) > 1e-12f;
      const glm::vec3 eye_local = local ? glm::inverse(m) * (eye - t) : glm::vec3(0);
      const float side = det < 0 ? -1.0f : 1.0f;
      for (size_t f = 0, k3 = 0; k3 + 2 < mesh.indices.size(); ++f, k3 += 3) {
        const uint16_t a = mesh.indices[k3], b = mesh.indices[k3 + 1], c = mesh.indices[k3 + 2];
        if (local) {
          if (side * (glm::dot(glm::vec3(faces[f]), eye_local) - faces[f].w) <= 0) continue;
        } else {  // flattened to no volume (a zero scale): tested where it lands
          const glm::vec3 pa = m * mesh.vertices[a].position + t;
          const glm::vec3 face =
              glm::cross(m * mesh.vertices[b].position + t - pa, m * mesh.vertices[c].position + t - pa);
          if (glm::dot(face, eye - pa) <= 0) continue;
        }
        const uint32_t ba = baked(a), bb = baked(b), bc = baked(c);
        m_baked_indices.insert(m_baked_indices.end(), {ba, bb, bc});
      }
    }
    range.count = static_cast<uint32_t>(m_baked_indices.size()) - range.first;
    m_ranges.push_back(range);
  }
}

void GlRenderer::bake_billboards() {
  m_bill_vertices.clear();
  m_bill_indices.clear();
  m_bill_ranges.clear();
  const glm::vec3 r = m_plan.camera_right * 0.5f, u = m_plan.camera_up * 0.5f;
  for (const BillboardBatch& b : m_plan.billboard_batches) {
    DrawRange range{b.texture, static_cast<uint32_t>(m_bill_indices.size()), b.count * 6};
    for (uint32_t k = b.first; k < b.first + b.count; ++k) {
      const BillboardInstance& in = m_plan.billboards[k];
      const glm::vec3 c(in.position_size);
      const float s = in.position_size.w;
      BillboardVertex v{};
      for (int i = 0; i < 4; ++i) v.color[i] = to_byte(in.color[i]);
      const uint32_t base = static_cast<uint32_t>(m_bill_vertices.size());
      const glm::vec3 corners[4] = {c + (-r - u) * s, c + (r - u) * s, c + (r + u) * s, c + (-r + u) * s};
      const glm::vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      for (int i = 0; i < 4; ++i) {
        v.position = corners[i];
        v.uv = uvs[i];
        m_bill_vertices.push_back(v);
      }
      const uint32_t quad[6] = {base, base + 1, base + 2, base + 2, base + 3, base};
      m_bill_indices.insert(m_bill_indices.end(), quad, quad + 6);
    }
    m_bill_ranges.push_back(range);
  }
}

// ------------------------------------------------------------------------------------------------- drawing

void GlRenderer::draw_lit(size_t begin, size_t end) {
  int variant = -1;
  for (size_t i = begin; i < end; ++i) {
    const DrawRange& r = m_ranges[i];
    if (r.count == 0) continue;
    const int v = has_texture(r.texture) ? 1 : 0;
    if (v != variant) glUseProgram(m_lit[variant = v]);
    if (v) glBindTexture(GL_TEXTURE_2D, texture_or_white(r.texture));
    if (!m_software) {
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(r.count), GL_UNSIGNED_INT, offset(r.first * sizeof(uint32_t)));
    } else {
      // llvmpipe transforms and bins a draw's triangles on this thread and starts rasterising them on its
      // own threads only at a flush; flushing every few thousand triangles lets the two overlap instead of
      // taking turns (a level's frame: about 13.5 ms down to 11 on two cores). A flush there only hands
      // over the binned work; the target is drawn in place, so nothing is copied.
      for (uint32_t done = 0; done < r.count;) {
        const uint32_t n = std::min(r.count - done, kFlushEveryIndices - m_unflushed);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(n), GL_UNSIGNED_INT,
                       offset((r.first + done) * sizeof(uint32_t)));
        done += n;
        m_unflushed += n;
        if (m_unflushed >= kFlushEveryIndices) {
          glFlush();
          m_unflushed = 0;
        }
      }
    }
    ++m_draw_calls;
  }
}

GlRenderer::SkyCut GlRenderer::sky_cut() const {
  // Every pixel the dome covers costs a software rasteriser as much where the ground hides the sky as
  // where it shows, and under the horizon the ground nearly always hides it: so the dome is drawn only
  // down to where the ground in view ends, its lowest ring raised to there, and the clear colour
  // carries a gradient sky on from that ring.
  const float floor_sin = std::sin(glm::radians(std::min(90.0f, m_plan.sky_down_to_deg + kSkyMarginDeg)));
  for (const SkyRing& r : m_sky_rings)
    if (r.y <= -floor_sin + 1e-4f) return {&r == &m_sky_rings.back() ? 1.0f : floor_sin, r.indices};
  return {1, m_sky_rings.back().indices};
}

void GlRenderer::draw_sky(const Sky& sky) {
  const int variant = has_texture(sky.texture) ? 1 : 0;
  const SkyUniforms& su = m_su[variant];
  glUseProgram(m_sky[variant]);
  glm::mat4 m = m_plan.proj * glm::mat4(glm::mat3(m_plan.view));
  glUniformMatrix4fv(su.view_rot_proj, 1, GL_FALSE, &m[0][0]);
  glUniform3fv(su.top, 1, &sky.top.x);
  glUniform3fv(su.horizon, 1, &sky.horizon.x);
  glUniform3fv(su.bottom, 1, &sky.bottom.x);
  glUniform1i(su.texture, 0);
  glm::vec3 tint = sky.tint * sky.exposure;
  glUniform3fv(su.tint, 1, &tint.x);
  glUniform1f(su.rotation, glm::radians(sky.rotation_deg));
  const SkyCut cut = sky_cut();
  glUniform1f(su.floor, cut.floor_sin);
  glBindTexture(GL_TEXTURE_2D, texture_or_white(sky.texture));
  glBindSampler(0, m_sampler_clamp);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(m_sky_vao);
  glDrawElements(GL_TRIANGLES, cut.indices, GL_UNSIGNED_SHORT, nullptr);
  ++m_draw_calls;
  glDepthFunc(GL_LESS);
}

void GlRenderer::draw_billboards(const Fog& fog) {
  bake_billboards();
  glBindVertexArray(m_billboard_vao);
  m_billboard_vertices.fill(GL_ARRAY_BUFFER, m_bill_vertices.data(), m_bill_vertices.size() * sizeof(BillboardVertex));
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(BillboardVertex), offset(offsetof(BillboardVertex, position)));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(BillboardVertex), offset(offsetof(BillboardVertex, uv)));
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(BillboardVertex),
                        offset(offsetof(BillboardVertex, color)));
  m_billboard_indices.fill(GL_ELEMENT_ARRAY_BUFFER, m_bill_indices.data(), m_bill_indices.size() * sizeof(uint32_t));
  for (int t = 0; t < 2; ++t) {
    glUseProgram(m_billboard[t]);
    glUniformMatrix4fv(m_bu[t].view_proj, 1, GL_FALSE, &m_plan.view_proj[0][0]);
    glUniform3fv(m_bu[t].camera, 1, &m_plan.camera_position.x);
    glUniform1i(m_bu[t].texture, 0);
    m_bu[t].fog.set(fog);
  }
  glDisable(GL_CULL_FACE);
  glBindSampler(0, m_sampler_clamp);
  int variant = -1;
  for (const DrawRange& r : m_bill_ranges) {
    const int v = has_texture(r.texture) ? 1 : 0;
    if (v != variant) glUseProgram(m_billboard[variant = v]);
    if (v) glBindTexture(GL_TEXTURE_2D, texture_or_white(r.texture));
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(r.count), GL_UNSIGNED_INT, offset(r.first * sizeof(uint32_t)));
    ++m_draw_calls;
  }
}

void GlRenderer::draw_ui(int width, int height) {
  const FramePlan& plan = m_plan;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glUseProgram(m_ui);
  glUniform2f(m_ui_screen, static_cast<float>(width), static_cast<float>(height));
  glActiveTexture(GL_TEXTURE0);
  if (m_atlas_revision != m_fonts.revision()) {
    glBindTexture(GL_TEXTURE_2D, m_atlas);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, FontAtlas::kAtlasSize, FontAtlas::kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                 m_fonts.pixels().data());
    m_atlas_revision = m_fonts.revision();
  }
  glBindVertexArray(m_ui_vao);
  size_t quads = plan.ui_vertices.size() / 4;
  if (quads > m_ui_quads_indexed) {
    // One shared index pattern for every quad; grown rarely, never per frame.
    size_t n = quads + quads / 2 + 64;
    std::vector<uint32_t> idx(n * 6);
    for (size_t q = 0; q < n; ++q) {
      uint32_t v = static_cast<uint32_t>(q * 4);
      const uint32_t pattern[6] = {v, v + 1, v + 2, v + 2, v + 3, v};
      std::copy(pattern, pattern + 6, idx.begin() + static_cast<long>(q * 6));
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(),
                 GL_STATIC_DRAW);
    m_ui_quads_indexed = n;
  }
  m_ui_vertices.fill(GL_ARRAY_BUFFER, plan.ui_vertices.data(), plan.ui_vertices.size() * sizeof(UiVertex));
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), offset(offsetof(UiVertex, position)));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), offset(offsetof(UiVertex, uv)));
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex), offset(offsetof(UiVertex, color)));
  // UI pictures are shown near their own size: plain bilinear filtering, no mipmap blending.
  glBindSampler(0, m_sampler_flat);
  for (const UiBatch& b : plan.ui_batches) {
    glBindTexture(GL_TEXTURE_2D, b.texture == kUiAtlas ? m_atlas : texture_or_white(b.texture));
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quads * 6), GL_UNSIGNED_INT,
                   offset(b.first_quad * 6 * sizeof(uint32_t)));
    ++m_draw_calls;
  }
}

void GlRenderer::ensure_scene_target(int width, int height) {
  if (m_scene_fbo && width == m_scene_width && height == m_scene_height) return;
  if (width == m_failed_width && height == m_failed_height) return;  // tried already; the window has it
  if (!m_scene_fbo) {
    glGenFramebuffers(1, &m_scene_fbo);
    glGenTextures(1, &m_scene_color);
    glGenRenderbuffers(1, &m_scene_depth);
  }
  glBindTexture(GL_TEXTURE_2D, m_scene_color);
  // Asked for as BGRA so that Mesa stores it in the window's own pixel order (see the top of the file).
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glBindRenderbuffer(GL_RENDERBUFFER, m_scene_depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, m_scene_fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_scene_color, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_scene_depth);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    log_error("offscreen scene target {}x{} is incomplete; drawing into the window, without depth", width, height);
    m_scene_width = m_scene_height = 0;
    m_failed_width = width;  // another size (a resize, a new render scale) tries again
    m_failed_height = height;
    return;
  }
  m_failed_width = m_failed_height = 0;
  m_scene_width = width;
  m_scene_height = height;
}

void GlRenderer::present_scene(GLuint target, int width, int height) {
  // A drawn rectangle rather than glBlitFramebuffer: a scaling blit into a multisampled window is an error.
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glUseProgram(m_present);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, m_scene_color);
  // Nearest texels when the sizes match (an exact copy) or on a software rasteriser (a row copy there).
  const bool smooth = !m_software && (m_scene_width != width || m_scene_height != height);
  glBindSampler(0, smooth ? m_sampler_flat : m_sampler_nearest);
  glBindVertexArray(m_present_vao);
  glDrawArrays(GL_TRIANGLES, 0, 6);  // not counted: draw_calls() is the scene's cost, the same at any scale
  glEnable(GL_BLEND);
}

void GlRenderer::draw(const FrameData& frame, int width, int height) {
  m_draw_calls = 0;
  if (width <= 0 || height <= 0) return;
  m_plan.build(frame, width, height, m_texture_alpha, &m_fonts);
  const FramePlan& plan = m_plan;

  GLint target = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
  int scene_width = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * m_render_scale)));
  int scene_height = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * m_render_scale)));
  ensure_scene_target(scene_width, scene_height);
  const bool offscreen = m_scene_width > 0;
  if (offscreen) {
    glBindFramebuffer(GL_FRAMEBUFFER, m_scene_fbo);
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    scene_width = width;
    scene_height = height;
  }

  glViewport(0, 0, scene_width, scene_height);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glm::vec3 cc(frame.camera.clear_color);
  if (plan.sky && !has_texture(frame.sky.texture))  // a gradient sky as it is where the dome ends
    cc = glm::mix(frame.sky.horizon, frame.sky.bottom, std::sqrt(sky_cut().floor_sin));
  glClearColor(cc.r, cc.g, cc.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  bake_meshes();
  m_unflushed = 0;
  glBindVertexArray(m_lit_vao);
  m_lit_vertices.fill(GL_ARRAY_BUFFER, m_baked.data(), m_baked.size() * sizeof(BakedVertex));
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(BakedVertex), offset(offsetof(BakedVertex, position)));
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(BakedVertex), offset(offsetof(BakedVertex, normal)));
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(BakedVertex), offset(offsetof(BakedVertex, uv)));
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(BakedVertex), offset(offsetof(BakedVertex, color)));
  glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(BakedVertex), offset(offsetof(BakedVertex, emission)));
  glVertexAttribIPointer(5, 4, GL_UNSIGNED_BYTE, sizeof(BakedVertex), offset(offsetof(BakedVertex, lights)));
  glVertexAttribIPointer(6, 4, GL_UNSIGNED_BYTE, sizeof(BakedVertex), offset(offsetof(BakedVertex, lights) + 4));
  m_lit_indices.fill(GL_ELEMENT_ARRAY_BUFFER, m_baked_indices.data(), m_baked_indices.size() * sizeof(uint32_t));

  glm::vec3 to_sun = glm::length(frame.sun.direction) > 0 ? -glm::normalize(frame.sun.direction) : glm::vec3(0, 1, 0);
  glm::vec3 sun_color = frame.sun.color * frame.sun.intensity;
  for (int t = 0; t < 2; ++t) {
    const LitUniforms& u = m_lu[t];
    glUseProgram(m_lit[t]);
    glUniformMatrix4fv(u.view_proj, 1, GL_FALSE, &plan.view_proj[0][0]);
    glUniform1i(u.texture, 0);
    glUniform3fv(u.camera, 1, &plan.camera_position.x);
    glUniform3fv(u.camera_forward, 1, &plan.camera_forward.x);
    glUniform3fv(u.to_sun, 1, &to_sun.x);
    glUniform3fv(u.sun_color, 1, &sun_color.x);
    glUniform3fv(u.ambient, 1, &frame.sun.ambient.x);
    if (plan.lights.count > 0) {
      glUniform4fv(u.light_pos, plan.lights.count, &plan.lights.position_range[0].x);
      glUniform4fv(u.light_dir, plan.lights.count, &plan.lights.direction_cos_outer[0].x);
      glUniform4fv(u.light_color, plan.lights.count, &plan.lights.color_cos_inner[0].x);
    }
    u.fog.set(frame.fog);
  }
  glActiveTexture(GL_TEXTURE0);
  glBindSampler(0, m_sampler_repeat);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // The view mirrors Z (see FramePlan), so outward faces wind clockwise on screen.
  glFrontFace(GL_CW);
  // Opaque meshes first, so the sky and the blended ones are depth-tested against them.
  draw_lit(0, plan.first_blended);

  if (plan.sky) draw_sky(frame.sky);

  // Blended meshes far to near, writing no depth so those behind still show through.
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  if (plan.first_blended < m_ranges.size()) {
    glBindVertexArray(m_lit_vao);
    glBindSampler(0, m_sampler_repeat);
    glEnable(GL_CULL_FACE);
    draw_lit(plan.first_blended, m_ranges.size());
  }

  if (!plan.billboards.empty()) draw_billboards(frame.fog);
  if (offscreen) present_scene(static_cast<GLuint>(target), width, height);
  if (!plan.ui_batches.empty()) draw_ui(width, height);

  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
}

}  // namespace

std::unique_ptr<Renderer> make_gl_renderer() { return std::make_unique<GlRenderer>(); }

}  // namespace ks::render
