// The OpenGL 3.3 core renderer.
//
//   shaders        the GLSL of the five programs (lit meshes, sky, billboards, UI)
//   GlRenderer     resources, textures, and draw(): opaque meshes, sky, blended meshes, billboards, UI
//
// Per frame it uploads three streams (instances, billboards, UI vertices) into buffers that are orphaned
// and refilled, sets the light arrays once, and issues one instanced draw per batch of FramePlan.
#include <epoxy/gl.h>

#include <cstddef>
#include <unordered_map>

#include "engine/log.h"
#include "render/frame_plan.h"
#include "render/image.h"
#include "render/meshes.h"
#include "render/text.h"

namespace ks::render {

namespace {

// ---------------------------------------------------------------------------------------------- shaders

constexpr const char* kLitVs = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 i_world0;
layout(location = 4) in vec4 i_world1;
layout(location = 5) in vec4 i_world2;
layout(location = 6) in vec4 i_world3;
layout(location = 7) in vec4 i_color;
layout(location = 8) in vec4 i_emission;
layout(location = 9) in vec4 i_tex;
layout(location = 10) in uvec4 i_lights0;
layout(location = 11) in uvec4 i_lights1;
uniform mat4 u_view_proj;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
flat out vec4 v_color;
flat out vec3 v_emission;
flat out uvec4 v_lights0;
flat out uvec4 v_lights1;
void main() {
  mat4 world = mat4(i_world0, i_world1, i_world2, i_world3);
  vec4 wp = world * vec4(a_pos, 1.0);
  v_world = wp.xyz;
  v_normal = transpose(inverse(mat3(world))) * a_normal;
  v_uv = a_uv * i_tex.zw + i_tex.xy;
  v_color = i_color;
  v_emission = i_emission.rgb;
  v_lights0 = i_lights0;
  v_lights1 = i_lights1;
  gl_Position = u_view_proj * wp;
}
)";

constexpr const char* kFogGlsl = R"(
uniform int u_fog_mode;   // 0 off, 1 linear, 2 exponential, 3 squared exponential
uniform vec3 u_fog_color;
uniform vec3 u_fog_params;  // density, start, end
vec3 apply_fog(vec3 color, float dist) {
  if (u_fog_mode == 0) return color;
  float f;
  if (u_fog_mode == 1) {
    f = (u_fog_params.z - dist) / max(u_fog_params.z - u_fog_params.y, 1e-4);
  } else {
    float d = u_fog_params.x * dist;
    f = u_fog_mode == 2 ? exp(-d) : exp(-d * d);
  }
  return mix(u_fog_color, color, clamp(f, 0.0, 1.0));
}
)";

constexpr const char* kLitFs = R"(
const int MAX_LIGHTS = 16;
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
flat in vec4 v_color;
flat in vec3 v_emission;
flat in uvec4 v_lights0;
flat in uvec4 v_lights1;
uniform sampler2D u_texture;
uniform vec3 u_camera;
uniform vec3 u_to_sun;
uniform vec3 u_sun_color;
uniform vec3 u_ambient;
uniform vec4 u_light_pos[MAX_LIGHTS];
uniform vec4 u_light_dir[MAX_LIGHTS];
uniform vec4 u_light_color[MAX_LIGHTS];
out vec4 o_color;

vec3 local_light(uint i, vec3 n) {
  vec4 pr = u_light_pos[i];
  vec3 d = pr.xyz - v_world;
  float d2 = dot(d, d);
  float r2 = pr.w * pr.w;
  if (d2 >= r2) return vec3(0.0);
  vec3 l = d * inversesqrt(max(d2, 1e-8));
  float falloff = 1.0 - d2 / r2;
  vec4 dc = u_light_dir[i];
  vec4 col = u_light_color[i];
  float cone = smoothstep(dc.w, col.w, dot(-l, dc.xyz));
  return col.rgb * (max(dot(n, l), 0.0) * falloff * falloff * cone);
}

void main() {
  vec4 albedo = texture(u_texture, v_uv) * v_color;
  vec3 n = normalize(v_normal);
  // A touch of sky from above keeps faces the sun misses from going flat.
  vec3 light = u_ambient * (0.8 + 0.2 * n.y) + u_sun_color * max(dot(n, u_to_sun), 0.0);
  for (int k = 0; k < 4; ++k) {
    if (v_lights0[k] == 255u) break;
    light += local_light(v_lights0[k], n);
  }
  if (v_lights0.w != 255u) {
    for (int k = 0; k < 4; ++k) {
      if (v_lights1[k] == 255u) break;
      light += local_light(v_lights1[k], n);
    }
  }
  vec3 color = albedo.rgb * light + v_emission;
  o_color = vec4(apply_fog(color, length(v_world - u_camera)), albedo.a);
}
)";

constexpr const char* kSkyVs = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
uniform mat4 u_view_rot_proj;
out vec3 v_dir;
void main() {
  v_dir = a_pos;
  vec4 p = u_view_rot_proj * vec4(a_pos, 1.0);
  gl_Position = p.xyww;  // on the far plane, behind everything drawn before
}
)";

constexpr const char* kSkyFs = R"(#version 330 core
in vec3 v_dir;
uniform vec3 u_top;
uniform vec3 u_horizon;
uniform vec3 u_bottom;
uniform int u_textured;
uniform sampler2D u_texture;
uniform vec3 u_tint;
uniform float u_rotation;  // radians
out vec4 o_color;
void main() {
  vec3 d = normalize(v_dir);
  vec3 c;
  if (u_textured != 0) {
    float u = (atan(d.x, d.z) - u_rotation) / 6.2831853 + 0.5;
    float v = acos(clamp(d.y, -1.0, 1.0)) / 3.1415927;
    c = texture(u_texture, vec2(u, v)).rgb * u_tint;
  } else if (d.y >= 0.0) {
    c = mix(u_horizon, u_top, pow(d.y, 0.5));
  } else {
    c = mix(u_horizon, u_bottom, pow(-d.y, 0.5));
  }
  o_color = vec4(c, 1.0);
}
)";

constexpr const char* kBillboardVs = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 i_pos_size;
layout(location = 4) in vec4 i_color;
uniform mat4 u_view_proj;
uniform vec3 u_right;
uniform vec3 u_up;
out vec2 v_uv;
out vec4 v_color;
out vec3 v_world;
void main() {
  vec3 p = i_pos_size.xyz + (u_right * a_pos.x + u_up * a_pos.y) * i_pos_size.w;
  v_uv = a_uv;
  v_color = i_color;
  v_world = p;
  gl_Position = u_view_proj * vec4(p, 1.0);
}
)";

constexpr const char* kBillboardFs = R"(
in vec2 v_uv;
in vec4 v_color;
in vec3 v_world;
uniform int u_textured;
uniform sampler2D u_texture;
uniform vec3 u_camera;
out vec4 o_color;
void main() {
  vec4 c = v_color;
  if (u_textured != 0) c *= texture(u_texture, v_uv);
  else c.a *= smoothstep(1.0, 0.2, length(v_uv * 2.0 - 1.0));
  if (c.a <= 0.004) discard;
  o_color = vec4(apply_fog(c.rgb, length(v_world - u_camera)), c.a);
}
)";

constexpr const char* kUiVs = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_local;
layout(location = 4) in vec4 a_params;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
out vec2 v_local;
flat out vec4 v_params;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  v_local = a_local;
  v_params = a_params;
  gl_Position = vec4(a_pos.x / u_screen.x * 2.0 - 1.0, 1.0 - a_pos.y / u_screen.y * 2.0, 0.0, 1.0);
}
)";

constexpr const char* kUiFs = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
in vec2 v_local;
flat in vec4 v_params;
uniform sampler2D u_picture;
uniform sampler2D u_glyphs;
out vec4 o_color;
void main() {
  if (v_params.y != 0.0) {
    float a = atan(v_local.x * v_params.y, v_local.y);
    if (a < 0.0) a += 6.2831853;
    if (a > v_params.x * 6.2831853) discard;
  }
  vec4 c = v_color;
  if (v_params.z > 1.5) c.a *= texture(u_glyphs, v_uv).r;
  else if (v_params.z > 0.5) c *= texture(u_picture, v_uv);
  o_color = c;
}
)";

GLuint compile(GLenum type, const char* const* parts, int count, const char* name) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, count, parts, nullptr);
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

GLuint program(const char* vs, std::initializer_list<const char*> fs_parts, const char* name) {
  const char* fs[4];
  int n = 0;
  for (const char* p : fs_parts) fs[n++] = p;
  GLuint v = compile(GL_VERTEX_SHADER, &vs, 1, name);
  GLuint f = compile(GL_FRAGMENT_SHADER, fs, n, name);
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

constexpr const char* kFsHeader = "#version 330 core\n";

template <class U>
U fog_uniforms_of(GLuint prog) {
  return U{glGetUniformLocation(prog, "u_fog_mode"), glGetUniformLocation(prog, "u_fog_color"),
           glGetUniformLocation(prog, "u_fog_params")};
}

struct FogUniforms {
  GLint mode, color, params;
};

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ebo = 0;
  GLsizei index_count = 0;
};

struct Texture {
  GLuint id = 0;
  int width = 0, height = 0;
  bool alpha = false;
};

void* offset(size_t bytes) { return reinterpret_cast<void*>(bytes); }

// Orphans a stream buffer and fills it; the driver hands back fresh storage instead of waiting for the
// previous frame's draws.
void stream(GLenum target, GLuint buffer, size_t& capacity, const void* data, size_t bytes) {
  glBindBuffer(target, buffer);
  if (bytes > capacity) capacity = bytes + bytes / 2;
  glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
  if (bytes) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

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
  bool draws_pixels() const override { return true; }

 private:
  void point_instances(size_t first);
  static void set_fog(const FogUniforms& u, const Fog& fog);
  GLuint texture_or_white(int id) const;
  void upload(Texture& t, int width, int height, const uint8_t* rgba);
  void draw_meshes(size_t begin, size_t end);

  GLuint m_lit = 0, m_sky = 0, m_billboard = 0, m_ui = 0;
  GpuMesh m_meshes[kMeshCount];
  GLuint m_instance_vbo = 0, m_billboard_vbo = 0, m_billboard_vao = 0, m_ui_vao = 0, m_ui_vbo = 0, m_ui_ebo = 0;
  size_t m_instance_cap = 0, m_billboard_cap = 0, m_ui_cap = 0, m_ui_quads_indexed = 0;
  GLuint m_white = 0, m_atlas = 0;
  uint32_t m_atlas_revision = 0;
  GLuint m_sampler_repeat = 0, m_sampler_clamp = 0, m_sampler_glyphs = 0;

  struct LitUniforms {
    GLint view_proj, texture, camera, to_sun, sun_color, ambient, light_pos, light_dir, light_color;
    FogUniforms fog;
  } m_lu{};
  struct SkyUniforms {
    GLint view_rot_proj, top, horizon, bottom, textured, texture, tint, rotation;
  } m_su{};
  struct BillboardUniforms {
    GLint view_proj, right, up, camera, texture, textured;
    FogUniforms fog;
  } m_bu{};
  GLint m_ui_screen = -1;

  std::vector<Texture> m_textures;
  std::vector<uint8_t> m_texture_alpha;
  std::unordered_map<std::string, int> m_by_path;
  FontAtlas m_fonts;
  FramePlan m_plan;
  int m_draw_calls = 0;
};

GlRenderer::GlRenderer() {
  m_lit = program(kLitVs, {kFsHeader, kFogGlsl, kLitFs}, "lit");
  m_sky = program(kSkyVs, {kSkyFs}, "sky");
  m_billboard = program(kBillboardVs, {kFsHeader, kFogGlsl, kBillboardFs}, "billboard");
  m_ui = program(kUiVs, {kUiFs}, "ui");
  m_lu = {glGetUniformLocation(m_lit, "u_view_proj"),   glGetUniformLocation(m_lit, "u_texture"),
          glGetUniformLocation(m_lit, "u_camera"),      glGetUniformLocation(m_lit, "u_to_sun"),
          glGetUniformLocation(m_lit, "u_sun_color"),   glGetUniformLocation(m_lit, "u_ambient"),
          glGetUniformLocation(m_lit, "u_light_pos"),   glGetUniformLocation(m_lit, "u_light_dir"),
          glGetUniformLocation(m_lit, "u_light_color"), fog_uniforms_of<FogUniforms>(m_lit)};
  auto sky = [&](const char* n) { return glGetUniformLocation(m_sky, n); };
  m_su = {sky("u_view_rot_proj"), sky("u_top"),     sky("u_horizon"), sky("u_bottom"),
          sky("u_textured"),      sky("u_texture"), sky("u_tint"),    sky("u_rotation")};
  auto bb = [&](const char* n) { return glGetUniformLocation(m_billboard, n); };
  m_bu = {bb("u_view_proj"), bb("u_right"),    bb("u_up"), bb("u_camera"), bb("u_texture"),
          bb("u_textured"),  fog_uniforms_of<FogUniforms>(m_billboard)};
  m_ui_screen = glGetUniformLocation(m_ui, "u_screen");
  glUseProgram(m_ui);
  glUniform1i(glGetUniformLocation(m_ui, "u_picture"), 0);
  glUniform1i(glGetUniformLocation(m_ui, "u_glyphs"), 1);

  glGenBuffers(1, &m_instance_vbo);
  for (int i = 0; i < kMeshCount; ++i) {
    MeshData data = build_mesh(static_cast<Mesh>(i));
    GpuMesh& m = m_meshes[i];
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(Vertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), offset(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), offset(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), offset(offsetof(Vertex, uv)));
    glGenBuffers(1, &m.ebo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint16_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    m.index_count = static_cast<GLsizei>(data.indices.size());
    for (GLuint a = 3; a <= 11; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
  }

  // Billboards: the quad's corners with their own instance stream.
  glGenVertexArrays(1, &m_billboard_vao);
  glBindVertexArray(m_billboard_vao);
  glBindBuffer(GL_ARRAY_BUFFER, m_meshes[static_cast<int>(Mesh::Quad)].vbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), offset(offsetof(Vertex, position)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), offset(offsetof(Vertex, uv)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_meshes[static_cast<int>(Mesh::Quad)].ebo);
  glGenBuffers(1, &m_billboard_vbo);
  for (GLuint a = 3; a <= 4; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }

  glGenVertexArrays(1, &m_ui_vao);
  glBindVertexArray(m_ui_vao);
  glGenBuffers(1, &m_ui_vbo);
  glGenBuffers(1, &m_ui_ebo);
  glBindBuffer(GL_ARRAY_BUFFER, m_ui_vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ui_ebo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), offset(offsetof(UiVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), offset(offsetof(UiVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex), offset(offsetof(UiVertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), offset(offsetof(UiVertex, local)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), offset(offsetof(UiVertex, params)));
  glBindVertexArray(0);

  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &m_white);
  glBindTexture(GL_TEXTURE_2D, m_white);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glGenTextures(1, &m_atlas);
  glBindTexture(GL_TEXTURE_2D, m_atlas);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);

  glGenSamplers(1, &m_sampler_repeat);
  glSamplerParameteri(m_sampler_repeat, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glSamplerParameteri(m_sampler_repeat, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(m_sampler_repeat, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glSamplerParameteri(m_sampler_repeat, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glGenSamplers(1, &m_sampler_clamp);
  glSamplerParameteri(m_sampler_clamp, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glSamplerParameteri(m_sampler_clamp, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(m_sampler_clamp, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(m_sampler_clamp, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenSamplers(1, &m_sampler_glyphs);
  glSamplerParameteri(m_sampler_glyphs, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glSamplerParameteri(m_sampler_glyphs, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(m_sampler_glyphs, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(m_sampler_glyphs, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

GlRenderer::~GlRenderer() {
  for (GpuMesh& m : m_meshes) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ebo);
  }
  GLuint buffers[] = {m_instance_vbo, m_billboard_vbo, m_ui_vbo, m_ui_ebo};
  glDeleteBuffers(4, buffers);
  GLuint vaos[] = {m_billboard_vao, m_ui_vao};
  glDeleteVertexArrays(2, vaos);
  for (Texture& t : m_textures) glDeleteTextures(1, &t.id);
  glDeleteTextures(1, &m_white);
  glDeleteTextures(1, &m_atlas);
  GLuint samplers[] = {m_sampler_repeat, m_sampler_clamp, m_sampler_glyphs};
  glDeleteSamplers(3, samplers);
  for (GLuint p : {m_lit, m_sky, m_billboard, m_ui}) glDeleteProgram(p);
}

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
  if (id < 0 || static_cast<size_t>(id) >= m_textures.size() || width <= 0 || height <= 0 || !rgba) return;
  upload(m_textures[static_cast<size_t>(id)], width, height, rgba);
  m_texture_alpha[static_cast<size_t>(id)] = m_textures[static_cast<size_t>(id)].alpha;
}

glm::ivec2 GlRenderer::texture_size(int id) const {
  if (id < 0 || static_cast<size_t>(id) >= m_textures.size()) return {0, 0};
  const Texture& t = m_textures[static_cast<size_t>(id)];
  return {t.width, t.height};
}

GLuint GlRenderer::texture_or_white(int id) const {
  if (id < 0 || static_cast<size_t>(id) >= m_textures.size()) return m_white;
  return m_textures[static_cast<size_t>(id)].id;
}

// GL 3.3 has no base instance, so each batch re-aims the instance attributes at its slice.
void GlRenderer::point_instances(size_t first) {
  size_t base = first * sizeof(InstanceData);
  for (GLuint c = 0; c < 4; ++c)
    glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                          offset(base + offsetof(InstanceData, world) + c * sizeof(glm::vec4)));
  glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData), offset(base + offsetof(InstanceData, color)));
  glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                        offset(base + offsetof(InstanceData, emission)));
  glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData), offset(base + offsetof(InstanceData, tex)));
  glVertexAttribIPointer(10, 4, GL_UNSIGNED_BYTE, sizeof(InstanceData),
                         offset(base + offsetof(InstanceData, lights)));
  glVertexAttribIPointer(11, 4, GL_UNSIGNED_BYTE, sizeof(InstanceData),
                         offset(base + offsetof(InstanceData, lights) + 4));
}

void GlRenderer::set_fog(const FogUniforms& u, const Fog& fog) {
  int mode = fog.enabled ? 1 + static_cast<int>(fog.mode) : 0;
  glUniform1i(u.mode, mode);
  glUniform3fv(u.color, 1, &fog.color.x);
  glUniform3f(u.params, fog.density, fog.start, fog.end);
}

void GlRenderer::draw_meshes(size_t begin, size_t end) {
  glBindBuffer(GL_ARRAY_BUFFER, m_instance_vbo);
  for (size_t b = begin; b < end; ++b) {
    const MeshBatch& batch = m_plan.batches[b];
    const GpuMesh& mesh = m_meshes[static_cast<int>(batch.mesh)];
    glBindVertexArray(mesh.vao);
    point_instances(batch.first);
    glBindTexture(GL_TEXTURE_2D, texture_or_white(batch.texture));
    glDrawElementsInstanced(GL_TRIANGLES, mesh.index_count, GL_UNSIGNED_SHORT, nullptr,
                            static_cast<GLsizei>(batch.count));
    ++m_draw_calls;
  }
}

void GlRenderer::draw(const FrameData& frame, int width, int height) {
  m_draw_calls = 0;
  if (width <= 0 || height <= 0) return;
  m_plan.build(frame, width, height, m_texture_alpha, &m_fonts);
  const FramePlan& plan = m_plan;

  glViewport(0, 0, width, height);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  const glm::vec4& cc = frame.camera.clear_color;
  glClearColor(cc.r, cc.g, cc.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  stream(GL_ARRAY_BUFFER, m_instance_vbo, m_instance_cap, plan.instances.data(),
         plan.instances.size() * sizeof(InstanceData));

  // Lit meshes, opaque ones first so the sky and the blended ones are depth-tested against them.
  glUseProgram(m_lit);
  glUniformMatrix4fv(m_lu.view_proj, 1, GL_FALSE, &plan.view_proj[0][0]);
  glUniform1i(m_lu.texture, 0);
  glUniform3fv(m_lu.camera, 1, &plan.camera_position.x);
  glm::vec3 to_sun = glm::length(frame.sun.direction) > 0 ? -glm::normalize(frame.sun.direction) : glm::vec3(0, 1, 0);
  glm::vec3 sun_color = frame.sun.color * frame.sun.intensity;
  glUniform3fv(m_lu.to_sun, 1, &to_sun.x);
  glUniform3fv(m_lu.sun_color, 1, &sun_color.x);
  glUniform3fv(m_lu.ambient, 1, &frame.sun.ambient.x);
  if (plan.lights.count > 0) {
    glUniform4fv(m_lu.light_pos, plan.lights.count, &plan.lights.position_range[0].x);
    glUniform4fv(m_lu.light_dir, plan.lights.count, &plan.lights.direction_cos_outer[0].x);
    glUniform4fv(m_lu.light_color, plan.lights.count, &plan.lights.color_cos_inner[0].x);
  }
  set_fog(m_lu.fog, frame.fog);
  glActiveTexture(GL_TEXTURE0);
  glBindSampler(0, m_sampler_repeat);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);
  draw_meshes(0, plan.first_blended);

  if (plan.sky) {
    const Sky& sky = frame.sky;
    glUseProgram(m_sky);
    glm::mat4 rot_only = glm::mat4(glm::mat3(plan.view));
    glm::mat4 m = plan.proj * rot_only;
    glUniformMatrix4fv(m_su.view_rot_proj, 1, GL_FALSE, &m[0][0]);
    glUniform3fv(m_su.top, 1, &sky.top.x);
    glUniform3fv(m_su.horizon, 1, &sky.horizon.x);
    glUniform3fv(m_su.bottom, 1, &sky.bottom.x);
    bool textured = sky.texture >= 0 && static_cast<size_t>(sky.texture) < m_textures.size();
    glUniform1i(m_su.textured, textured ? 1 : 0);
    glUniform1i(m_su.texture, 0);
    glm::vec3 tint = sky.tint * sky.exposure;
    glUniform3fv(m_su.tint, 1, &tint.x);
    glUniform1f(m_su.rotation, glm::radians(sky.rotation_deg));
    glBindTexture(GL_TEXTURE_2D, texture_or_white(sky.texture));
    glBindSampler(0, m_sampler_clamp);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    const GpuMesh& sphere = m_meshes[static_cast<int>(Mesh::Sphere)];
    glBindVertexArray(sphere.vao);
    glDrawElements(GL_TRIANGLES, sphere.index_count, GL_UNSIGNED_SHORT, nullptr);
    ++m_draw_calls;
    glDepthFunc(GL_LESS);
  }

  // Blended meshes far to near, writing no depth so those behind still show through.
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  if (plan.first_blended < plan.batches.size()) {
    glUseProgram(m_lit);
    glBindSampler(0, m_sampler_repeat);
    glEnable(GL_CULL_FACE);
    draw_meshes(plan.first_blended, plan.batches.size());
  }

  if (!plan.billboards.empty()) {
    glUseProgram(m_billboard);
    glUniformMatrix4fv(m_bu.view_proj, 1, GL_FALSE, &plan.view_proj[0][0]);
    glUniform3fv(m_bu.right, 1, &plan.camera_right.x);
    glUniform3fv(m_bu.up, 1, &plan.camera_up.x);
    glUniform3fv(m_bu.camera, 1, &plan.camera_position.x);
    glUniform1i(m_bu.texture, 0);
    set_fog(m_bu.fog, frame.fog);
    glDisable(GL_CULL_FACE);
    glBindSampler(0, m_sampler_clamp);
    glBindVertexArray(m_billboard_vao);
    stream(GL_ARRAY_BUFFER, m_billboard_vbo, m_billboard_cap, plan.billboards.data(),
           plan.billboards.size() * sizeof(BillboardInstance));
    const GLsizei quad_indices = m_meshes[static_cast<int>(Mesh::Quad)].index_count;
    for (const BillboardBatch& b : plan.billboard_batches) {
      size_t base = b.first * sizeof(BillboardInstance);
      glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(BillboardInstance),
                            offset(base + offsetof(BillboardInstance, position_size)));
      glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, sizeof(BillboardInstance),
                            offset(base + offsetof(BillboardInstance, color)));
      bool has = b.texture >= 0 && static_cast<size_t>(b.texture) < m_textures.size();
      glUniform1i(m_bu.textured, has ? 1 : 0);
      glBindTexture(GL_TEXTURE_2D, texture_or_white(b.texture));
      glDrawElementsInstanced(GL_TRIANGLES, quad_indices, GL_UNSIGNED_SHORT, nullptr, static_cast<GLsizei>(b.count));
      ++m_draw_calls;
    }
  }

  if (!plan.ui_batches.empty()) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glUseProgram(m_ui);
    glUniform2f(m_ui_screen, static_cast<float>(width), static_cast<float>(height));
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, m_atlas);
    glBindSampler(1, m_sampler_glyphs);
    if (m_atlas_revision != m_fonts.revision()) {
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, FontAtlas::kAtlasSize, FontAtlas::kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                   m_fonts.pixels().data());
      m_atlas_revision = m_fonts.revision();
    }
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, m_sampler_clamp);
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
    stream(GL_ARRAY_BUFFER, m_ui_vbo, m_ui_cap, plan.ui_vertices.data(), plan.ui_vertices.size() * sizeof(UiVertex));
    for (const UiBatch& b : plan.ui_batches) {
      glBindTexture(GL_TEXTURE_2D, texture_or_white(b.texture));
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quads * 6), GL_UNSIGNED_INT,
                     offset(b.first_quad * 6 * sizeof(uint32_t)));
      ++m_draw_calls;
    }
  }

  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
}

}  // namespace

std::unique_ptr<Renderer> make_gl_renderer() { return std::make_unique<GlRenderer>(); }

}  // namespace ks::render
