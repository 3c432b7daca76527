#include "render/frame_plan.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "render/meshes.h"

namespace ks::render {

namespace {

uint32_t depth_bits(float d) { return std::bit_cast<uint32_t>(std::max(d, 0.0f)); }

uint8_t to_byte(float v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0f)); }

bool sphere_visible(const glm::vec4 (&planes)[6], glm::vec3 c, float r) {
  for (const glm::vec4& p : planes)
    if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
  return true;
}

}  // namespace

void FramePlan::build(const FrameData& frame, int width, int height, const std::vector<uint8_t>& texture_alpha,
                      const FontAtlas* fonts) {
  const Camera& cam = frame.camera;
  glm::quat rot = glm::normalize(cam.rotation);
  glm::vec3 right = rot * glm::vec3(1, 0, 0), up = rot * glm::vec3(0, 1, 0), fwd = rot * glm::vec3(0, 0, 1);
  glm::vec3 c = cam.position;
  // The engine's world is left-handed (+Z forward); GL's eye space looks down -Z. Mirroring Z here is
  // the only place the two meet, which is also why front faces wind clockwise on screen.
  view = glm::mat4(glm::vec4(right.x, up.x, -fwd.x, 0), glm::vec4(right.y, up.y, -fwd.y, 0),
                   glm::vec4(right.z, up.z, -fwd.z, 0),
                   glm::vec4(-glm::dot(right, c), -glm::dot(up, c), glm::dot(fwd, c), 1));
  float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
  float near = std::max(cam.near, 0.001f), far = std::max(cam.far, near * 2);
  proj = glm::perspective(glm::radians(std::clamp(cam.fov_deg, 1.0f, 179.0f)), aspect, near, far);
  view_proj = proj * view;
  camera_position = c;
  camera_right = right;
  camera_up = up;

  for (int i = 0; i < 3; ++i) {
    glm::vec4 row_w(view_proj[0][3], view_proj[1][3], view_proj[2][3], view_proj[3][3]);
    glm::vec4 row(view_proj[0][i], view_proj[1][i], view_proj[2][i], view_proj[3][i]);
    m_planes[i * 2] = row_w + row;
    m_planes[i * 2 + 1] = row_w - row;
  }
  for (glm::vec4& p : m_planes) p /= std::max(glm::length(glm::vec3(p)), 1e-12f);

  select_lights(frame);
  plan_items(frame, texture_alpha);
  sky = frame.sky.enabled;
  plan_billboards(frame);
  plan_ui(frame, fonts);
}

void FramePlan::select_lights(const FrameData& frame) {
  m_light_order.clear();
  for (uint32_t i = 0; i < frame.lights.size(); ++i) {
    const Light& l = frame.lights[i];
    if (l.range <= 0 || l.intensity <= 0) continue;
    if (!sphere_visible(m_planes, l.position, l.range)) continue;
    glm::vec3 d = l.position - camera_position;
    m_light_order.push_back({depth_bits(glm::dot(d, d)), i});
  }
  size_t n = std::min<size_t>(m_light_order.size(), kMaxLights);
  std::partial_sort(m_light_order.begin(), m_light_order.begin() + static_cast<long>(n), m_light_order.end());
  m_light_order.resize(n);
  lights.count = static_cast<int>(n);
  for (size_t k = 0; k < n; ++k) {
    const Light& l = frame.lights[m_light_order[k].index];
    float cos_outer = -2.0f, cos_inner = -1.0f;  // a point light: every direction is inside the cone
    if (l.kind == Light::Kind::Spot) {
      float half = glm::radians(std::clamp(l.spot_angle_deg, 1.0f, 179.0f) * 0.5f);
      cos_outer = std::cos(half);
      cos_inner = std::cos(half * 0.8f);
    }
    glm::vec3 dir = glm::length(l.direction) > 0 ? glm::normalize(l.direction) : glm::vec3(0, 0, 1);
    lights.position_range[k] = glm::vec4(l.position, l.range);
    lights.direction_cos_outer[k] = glm::vec4(dir, cos_outer);
    lights.color_cos_inner[k] = glm::vec4(l.color * l.intensity, cos_inner);
  }
}

void FramePlan::plan_items(const FrameData& frame, const std::vector<uint8_t>& texture_alpha) {
  const Camera& cam = frame.camera;
  glm::vec3 fwd = glm::normalize(cam.rotation) * glm::vec3(0, 0, 1);
  float far = std::max(cam.far, cam.near * 2);
  m_opaque.clear();
  m_blended.clear();
  m_visible.resize(frame.items.size());
  items_culled = 0;

  for (uint32_t i = 0; i < frame.items.size(); ++i) {
    const DrawItem& it = frame.items[i];
    glm::vec3 centre(it.world[3]);
    float scale = std::max({glm::length(glm::vec3(it.world[0])), glm::length(glm::vec3(it.world[1])),
                            glm::length(glm::vec3(it.world[2]))});
    float radius = scale * kMeshBoundRadius;
    glm::vec3 to = centre - camera_position;
    float cull = cam.layer_cull[it.layer & 31];
    float limit = cull > 0 ? std::min(cull, far) : far;
    if (glm::dot(to, to) > limit * limit || !sphere_visible(m_planes, centre, radius)) {
      ++items_culled;
      continue;
    }
    m_visible[i] = {centre, radius};
    float depth = glm::dot(to, fwd);
    uint64_t mesh = static_cast<uint64_t>(it.mesh);
    uint64_t tex = static_cast<uint64_t>(it.texture + 1) & 0xFFFFFF;
    bool see_through = it.color.a < 0.999f ||
                       (it.texture >= 0 && static_cast<size_t>(it.texture) < texture_alpha.size() &&
                        texture_alpha[static_cast<size_t>(it.texture)] != 0);
    if (see_through)
      m_blended.push_back({(static_cast<uint64_t>(~depth_bits(depth)) << 32) | (mesh << 24) | tex, i});
    else  // grouped by mesh and picture, each group near to far so hidden pixels are rejected early
      m_opaque.push_back({(mesh << 56) | (tex << 32) | depth_bits(depth), i});
  }
  std::sort(m_opaque.begin(), m_opaque.end());
  std::sort(m_blended.begin(), m_blended.end());

  instances.clear();
  batches.clear();
  auto emit = [&](const std::vector<SortKey>& order) {
    bool fresh = true;  // opaque and blended items never share a batch
    for (const SortKey& k : order) {
      const DrawItem& it = frame.items[k.index];
      const Visible& v = m_visible[k.index];
      if (fresh || batches.back().mesh != it.mesh || batches.back().texture != it.texture) {
        batches.push_back({it.mesh, it.texture, static_cast<uint32_t>(instances.size()), 0});
        fresh = false;
      }
      ++batches.back().count;
      InstanceData& d = instances.emplace_back();
      for (int c = 0; c < 4; ++c) d.world[c] = it.world[c];
      d.color = it.color;
      d.emission = glm::vec4(it.emission, 0);
      d.tex = glm::vec4(it.tex_offset, it.tex_scale);
      int n = 0;
      for (int l = 0; l < lights.count && n < kMaxLightsPerObject; ++l) {
        glm::vec4 pr = lights.position_range[l];
        glm::vec3 d2 = glm::vec3(pr) - v.centre;
        float reach = pr.w + v.radius;
        if (glm::dot(d2, d2) < reach * reach) d.lights[n++] = static_cast<uint8_t>(l);
      }
      for (; n < kMaxLightsPerObject; ++n) d.lights[n] = 255;
    }
  };
  emit(m_opaque);
  first_blended = batches.size();
  emit(m_blended);
}

void FramePlan::plan_billboards(const FrameData& frame) {
  glm::vec3 fwd = glm::normalize(frame.camera.rotation) * glm::vec3(0, 0, 1);
  m_bills.clear();
  for (uint32_t i = 0; i < frame.billboards.size(); ++i) {
    const Billboard& b = frame.billboards[i];
    if (b.size <= 0 || b.color.a <= 0 || !sphere_visible(m_planes, b.position, b.size * 0.71f)) continue;
    float depth = glm::dot(b.position - camera_position, fwd);
    m_bills.push_back({(static_cast<uint64_t>(~depth_bits(depth)) << 32) | i, i});
  }
  std::sort(m_bills.begin(), m_bills.end());
  billboards.clear();
  billboard_batches.clear();
  for (const SortKey& k : m_bills) {
    const Billboard& b = frame.billboards[k.index];
    if (billboard_batches.empty() || billboard_batches.back().texture != b.texture)
      billboard_batches.push_back({b.texture, static_cast<uint32_t>(billboards.size()), 0});
    ++billboard_batches.back().count;
    billboards.push_back({glm::vec4(b.position, b.size), b.color});
  }
}

void FramePlan::ui_quad(glm::vec2 min, glm::vec2 max, glm::vec4 uv, const glm::vec4& color, glm::vec4 params,
                        int texture) {
  if (ui_batches.empty() || (texture >= 0 && ui_batches.back().texture >= 0 && ui_batches.back().texture != texture))
    ui_batches.push_back({-1, static_cast<uint32_t>(ui_vertices.size() / 4), 0});
  if (texture >= 0) ui_batches.back().texture = texture;
  ++ui_batches.back().quads;
  UiVertex v{};
  for (int i = 0; i < 4; ++i) v.color[i] = to_byte(color[i]);
  v.params = params;
  const glm::vec2 corners[4] = {{min.x, min.y}, {max.x, min.y}, {max.x, max.y}, {min.x, max.y}};
  const glm::vec2 uvs[4] = {{uv.x, uv.y}, {uv.z, uv.y}, {uv.z, uv.w}, {uv.x, uv.w}};
  const glm::vec2 locals[4] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
  for (int i = 0; i < 4; ++i) {
    v.position = corners[i];
    v.uv = uvs[i];
    v.local = locals[i];
    ui_vertices.push_back(v);
  }
}

void FramePlan::plan_ui(const FrameData& frame, const FontAtlas* fonts) {
  ui_vertices.clear();
  ui_batches.clear();
  for (const UiDraw& draw : frame.ui) {
    if (const UiQuad* q = std::get_if<UiQuad>(&draw)) {
      if (q->color.a <= 0 || q->max.x <= q->min.x || q->max.y <= q->min.y) continue;
      float fill = clamp01(q->fill);
      glm::vec2 min = q->min, max = q->max;
      glm::vec4 uv = q->uv;
      glm::vec4 params(fill, 0, q->texture >= 0 ? 1 : 0, 0);
      switch (q->fill_kind) {
        case Fill::None: params.x = 1; break;
        case Fill::Horizontal:
          if (q->fill_reverse) {
            min.x = max.x - (max.x - min.x) * fill;
            uv.x = uv.z - (uv.z - uv.x) * fill;
          } else {
            max.x = min.x + (max.x - min.x) * fill;
            uv.z = uv.x + (uv.z - uv.x) * fill;
          }
          break;
        case Fill::Vertical:  // from the bottom up unless reversed
          if (q->fill_reverse) {
            max.y = min.y + (max.y - min.y) * fill;
            uv.w = uv.y + (uv.w - uv.y) * fill;
          } else {
            min.y = max.y - (max.y - min.y) * fill;
            uv.y = uv.w - (uv.w - uv.y) * fill;
          }
          break;
        case Fill::Radial: params.y = q->fill_reverse ? -1.0f : 1.0f; break;
      }
      if (q->fill_kind != Fill::None && fill <= 0) continue;
      ui_quad(min, max, uv, q->color, params, q->texture);
    } else if (const UiText* t = std::get_if<UiText>(&draw)) {
      if (!fonts || t->color.a <= 0 || t->text.empty()) continue;
      m_glyphs.clear();
      fonts->layout(*t, m_glyphs);
      for (const GlyphQuad& g : m_glyphs)
        ui_quad(g.min, g.max, glm::vec4(g.uv_min, g.uv_max), t->color, glm::vec4(1, 0, 2, 0), -1);
    }
  }
}

}  // namespace ks::render
