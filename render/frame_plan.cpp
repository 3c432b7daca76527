#include "render/frame_plan.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "render/meshes.h"

namespace ks::render {

namespace {

uint32_t depth_bits(float d) { return std::bit_cast<uint32_t>(std::max(d, 0.0f)); }

// The radius in metres of a placed mesh's round part: a unit sphere's or cylinder's is half a unit, the
// cylinder's taken across its axis (local Y).
float round_radius(Mesh mesh, const glm::mat4& world) {
  const float x = glm::length(glm::vec3(world[0])), z = glm::length(glm::vec3(world[2]));
  const float across = std::max(x, z);
  return 0.5f * (mesh == Mesh::Cylinder ? across : std::max(across, glm::length(glm::vec3(world[1]))));
}

// The radius that a placed box or plane shows towards `to_eye` (a unit vector): that of a cube whose face
// shows as much as its largest face does. Seen edge-on, a wall or a tile of ground far ahead is a sliver
// however large it is, and so is a light's pool on it. A face's area vector is the cross product of its
// edges, so the shown area is exact under any scale and shear.
float flat_radius(Mesh mesh, const glm::mat4& world, glm::vec3 to_eye) {
  const glm::vec3 x(world[0]), y(world[1]), z(world[2]);
  float shown = std::abs(glm::dot(glm::cross(z, x), to_eye));  // the plane's face, a box's top and bottom
  if (mesh != Mesh::Plane)
    shown =
        std::max({shown, std::abs(glm::dot(glm::cross(x, y), to_eye)), std::abs(glm::dot(glm::cross(y, z), to_eye))});
  return kMeshBoundRadius * std::sqrt(shown);
}

uint8_t to_byte(float v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0f)); }

// The part of a plane from (fx, fz) to (fx + fw, fz + fd), as fractions of its size, with its picture.
void sub_plane(const glm::mat4& world, glm::vec4 tex, float fx, float fz, float fw, float fd, glm::mat4& out,
               glm::vec4& out_tex) {
  const glm::vec3 at(-0.5f + fx + fw * 0.5f, 0, -0.5f + fz + fd * 0.5f);
  out = world * glm::translate(glm::mat4(1), at) * glm::scale(glm::mat4(1), glm::vec3(fw, 1, fd));
  out_tex = {tex.x + tex.z * fx, tex.y + tex.w * fz, tex.z * fw, tex.w * fd};
}

// The widest run of cells of one kind from (x, z) along its row, then as many rows down as match it,
// while fits(w, h) allows; the cells taken are marked `taken`. A greedy cover, not the fewest pieces.
template <class Fits>
glm::ivec2 take_rectangle(std::vector<uint8_t>& cells, int nx, int nz, int x, int z, uint8_t kind, uint8_t taken,
                          Fits fits) {
  auto at = [&](int i, int j) -> uint8_t& { return cells[static_cast<size_t>(j * nx + i)]; };
  int w = 1, h = 1;
  while (x + w < nx && at(x + w, z) == kind && fits(w + 1, h)) ++w;
  auto row_matches = [&](int row) {
    for (int i = x; i < x + w; ++i)
      if (at(i, row) != kind) return false;
    return true;
  };
  while (z + h < nz && fits(w, h + 1) && row_matches(z + h)) ++h;
  for (int j = z; j < z + h; ++j)
    for (int i = x; i < x + w; ++i) at(i, j) = taken;
  return {w, h};
}

// The point of a placed plane nearest to p (its edges taken as square to each other).
glm::vec3 nearest_on_plane(const glm::mat4& world, glm::vec3 p) {
  const glm::vec3 centre(world[3]), x(world[0]), z(world[2]);
  const glm::vec3 rel = p - centre;
  const float a = std::clamp(glm::dot(rel, x) / std::max(glm::dot(x, x), 1e-12f), -0.5f, 0.5f);
  const float b = std::clamp(glm::dot(rel, z) / std::max(glm::dot(z, z), 1e-12f), -0.5f, 0.5f);
  return centre + a * x + b * z;
}

// How far under the horizon, in degrees, a sky can still show past a floor seen from `eye`: down to where
// the floor ends, at its nearest edge or at `reach` (all of it within that distance is drawn). 90 where
// it covers nothing for sure: it does not face up, the eye is not over it, or so close to it that the
// near plane cuts it (closer than `near_reach`). A floor tilted a little (up to about a degree) rises on
// one side and falls away on the other; the side falling away counts.
float sky_past_floor(const glm::mat4& world, glm::vec3 eye, float reach, float near_reach) {
  const glm::vec3 x(world[0]), z(world[2]);
  const glm::vec3 face = glm::cross(z, x);
  const float sx = glm::length(x), sz = glm::length(z), area = glm::length(face);
  if (area <= 0 || face.y < 0.9998f * area || std::abs(glm::dot(x, z)) > 1e-3f * sx * sz) return 90;
  const glm::vec3 up = face / area;
  const glm::vec3 rel = eye - glm::vec3(world[3]);
  const float height = glm::dot(rel, up) / up.y;  // straight down to the floor
  if (height <= near_reach) return 90;
  const float edge = std::min(0.5f * sx - std::abs(glm::dot(rel, x) / sx), 0.5f * sz - std::abs(glm::dot(rel, z) / sz));
  if (edge <= 0) return 90;
  const float out = std::min(edge, std::sqrt(std::max(reach * reach - height * height, 0.0f)));
  if (out <= 0) return 90;
  const float tilt = std::sqrt(std::max(1.0f - up.y * up.y, 0.0f)) / up.y;
  return glm::degrees(std::atan2(height + out * tilt, out));
}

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
  const float fov = glm::radians(std::clamp(cam.fov_deg, 1.0f, 179.0f));
  proj = glm::perspective(fov, aspect, near, far);
  pixels_per_unit_at_1m = static_cast<float>(height) * 0.5f / std::tan(fov * 0.5f);
  {
    const float ty = std::tan(fov * 0.5f), tx = ty * aspect;
    m_corner_cos = 1.0f / std::sqrt(1.0f + tx * tx + ty * ty);
  }
  view_proj = proj * view;
  camera_position = c;
  camera_right = right;
  camera_up = up;
  camera_forward = fwd;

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
  m_pieces.clear();
  items_culled = 0;

  // How far out an item is drawn: the far plane, or its layer's cull distance where that is nearer.
  auto reach = [&](const DrawItem& it) {
    const float cull = cam.layer_cull[it.layer & 31];
    return cull > 0 ? std::min(cull, far) : far;
  };
  auto see_through = [&](const DrawItem& it) {
    return it.color.a < 0.999f || (it.texture >= 0 && static_cast<size_t>(it.texture) < texture_alpha.size() &&
                                   texture_alpha[static_cast<size_t>(it.texture)] != 0);
  };
  // The near plane cuts into anything closer than this along a corner of the view.
  const float near_reach = std::max(cam.near, 0.001f) / m_corner_cos;
  sky_down_to_deg = 90;

  // Culls one piece (an item, or a tile of a large plane) and files it for drawing.
  auto consider = [&](uint32_t item, const glm::mat4& world, glm::vec4 tex, bool unlit = false) {
    const DrawItem& it = frame.items[item];
    glm::vec3 centre(world[3]);
    float scale = std::max(
        {glm::length(glm::vec3(world[0])), glm::length(glm::vec3(world[1])), glm::length(glm::vec3(world[2]))});
    float radius = scale * kMeshBoundRadius;
    glm::vec3 to = centre - camera_position;
    const float limit = reach(it);
    // Planes go by their nearest point, so that all of a plane within reach is drawn (the sky relies on
    // it, see sky_down_to_deg); everything else by its centre.
    const glm::vec3 gap = it.mesh == Mesh::Plane ? nearest_on_plane(world, camera_position) - camera_position : to;
    if (glm::dot(gap, gap) > limit * limit || !sphere_visible(m_planes, centre, radius)) return false;
    uint32_t piece = static_cast<uint32_t>(m_pieces.size());
    m_pieces.push_back({item, world, tex, centre, radius, unlit});
    float depth = glm::dot(to, fwd);
    uint64_t tid = static_cast<uint64_t>(it.texture + 1) & 0xFFFFFF;
    if (see_through(it))
      m_blended.push_back({(static_cast<uint64_t>(~depth_bits(depth)) << 32) | tid, piece});
    else  // grouped by picture, each group near to far so hidden pixels are rejected early
      m_opaque.push_back({(tid << 32) | depth_bits(depth), piece});
    return true;
  };

  for (uint32_t i = 0; i < frame.items.size(); ++i) {
    const DrawItem& it = frame.items[i];
    glm::vec4 tex(it.tex_offset, it.tex_scale);
    if (it.mesh == Mesh::Plane && !see_through(it))
      sky_down_to_deg = std::min(sky_down_to_deg, sky_past_floor(it.world, camera_position, reach(it), near_reach));
    const float sx = glm::length(glm::vec3(it.world[0])), sz = glm::length(glm::vec3(it.world[2]));
    // A slab (a road, a pavement: a box far thinner than it is wide) goes in pieces as a plane does, so
    // that lights reach its top tile by tile.
    const bool slab = it.mesh == Mesh::Box && glm::length(glm::vec3(it.world[1])) < 0.2f * std::min(sx, sz);
    if ((it.mesh != Mesh::Plane && !slab) || (sx <= kPlaneTile && sz <= kPlaneTile)) {
      if (!consider(i, it.world, tex)) ++items_culled;
      continue;
    }
    // A large plane goes in blocks, culled one by one; blocks that a light reaches go in finer tiles,
    // each lit on its own. The picture runs on across them.
    bool any = false;
    const int bx = std::clamp(static_cast<int>(std::ceil(sx / kPlaneBlock)), 1, kMaxBlocks);
    const int bz = std::clamp(static_cast<int>(std::ceil(sz / kPlaneBlock)), 1, kMaxBlocks);
    // How many pieces a side a lit tile needs so its vertices lie about kPoolTile apart near a spot.
    auto spot_pool_split = [&](const glm::mat4& tile) {
      const glm::vec3 centre(tile[3]);
      const float size = std::max(glm::length(glm::vec3(tile[0])), glm::length(glm::vec3(tile[2])));
      for (int l = 0; l < lights.count; ++l) {
        if (lights.direction_cos_outer[l].w < -1.5f) continue;  // a point light
        const glm::vec4 pr = lights.position_range[l];
        const float near = std::min(pr.w, kPoolReach) + size;
        if (glm::dot(glm::vec3(pr) - centre, glm::vec3(pr) - centre) < near * near)
          return std::clamp(static_cast<int>(std::ceil(size / kPoolTile)), 1, 4);
      }
      return 1;
    };
    auto reached = [&](glm::vec3 centre, float radius) {
      for (int l = 0; l < lights.count; ++l) {
        const glm::vec4 pr = lights.position_range[l];
        const float reach = pr.w + radius;
        if (glm::dot(glm::vec3(pr) - centre, glm::vec3(pr) - centre) < reach * reach) return true;
      }
      return false;
    };
    // First which blocks show and which a light reaches.
    m_blocks.assign(static_cast<size_t>(bx) * bz, kCulled);
    const float block_radius = std::max(sx / bx, sz / bz) * kMeshBoundRadius;
    for (int z = 0; z < bz; ++z)
      for (int x = 0; x < bx; ++x) {
        glm::mat4 world;
        glm::vec4 t;
        sub_plane(it.world, tex, static_cast<float>(x) / bx, static_cast<float>(z) / bz, 1.0f / bx, 1.0f / bz, world,
                  t);
        const glm::vec3 centre(world[3]);
        if (!sphere_visible(m_planes, centre, block_radius)) continue;
        m_blocks[static_cast<size_t>(z * bx + x)] = reached(centre, block_radius) ? kLit : kUnlit;
      }
    // Unlit blocks side by side go as one piece while its view depth spans little more than one block's:
    // fog is worked out per vertex from the view depth, so a row across the view is as exact as a block.
    const float depth_x = std::abs(glm::dot(glm::vec3(it.world[0]) / static_cast<float>(bx), fwd));
    const float depth_z = std::abs(glm::dot(glm::vec3(it.world[2]) / static_cast<float>(bz), fwd));
    const float depth_limit = 1.25f * (depth_x + depth_z) + 1e-3f;
    for (int z = 0; z < bz; ++z)
      for (int x = 0; x < bx; ++x) {
        const uint8_t state = m_blocks[static_cast<size_t>(z * bx + x)];
        if (state == kCulled || state == kPlaced) continue;
        if (state == kUnlit) {
          const glm::ivec2 size = take_rectangle(m_blocks, bx, bz, x, z, kUnlit, kPlaced, [&](int w, int h) {
            return w * depth_x + h * depth_z <= depth_limit;
          });
          glm::mat4 piece;
          glm::vec4 pt;
          sub_plane(it.world, tex, static_cast<float>(x) / bx, static_cast<float>(z) / bz,
                    static_cast<float>(size.x) / bx, static_cast<float>(size.y) / bz, piece, pt);
          any = consider(i, piece, pt, true) || any;
          continue;
        }
        m_blocks[static_cast<size_t>(z * bx + x)] = kPlaced;
        glm::mat4 world;
        glm::vec4 t;
        sub_plane(it.world, tex, static_cast<float>(x) / bx, static_cast<float>(z) / bz, 1.0f / bx, 1.0f / bz, world,
                  t);
        const int tx = std::max(1, static_cast<int>(std::ceil(sx / bx / kPlaneTile)));
        const int tz = std::max(1, static_cast<int>(std::ceil(sz / bz / kPlaneTile)));
        if (tx * tz == 1) {
          any = consider(i, world, t) || any;
          continue;
        }
        // A lit block in tiles: which of them a light reaches.
        m_tiles.assign(static_cast<size_t>(tx) * tz, kUnlit);
        const float tile_radius = std::max(sx / bx / tx, sz / bz / tz) * kMeshBoundRadius;
        for (int k = 0; k < tz; ++k)
          for (int j = 0; j < tx; ++j) {
            glm::mat4 tile;
            glm::vec4 tt;
            sub_plane(world, t, static_cast<float>(j) / tx, static_cast<float>(k) / tz, 1.0f / tx, 1.0f / tz, tile, tt);
            if (reached(glm::vec3(tile[3]), tile_radius)) m_tiles[static_cast<size_t>(k * tx + j)] = kLit;
          }
        for (int k = 0; k < tz; ++k)
          for (int j = 0; j < tx; ++j) {
            const uint8_t kind = m_tiles[static_cast<size_t>(k * tx + j)];
            if (kind == kPlaced) continue;
            const bool unlit = kind == kUnlit;
            // A lit tile goes alone; unlit ones join up to the block's size, which the fog already spans.
            const glm::ivec2 size =
                take_rectangle(m_tiles, tx, tz, j, k, kind, kPlaced, [&](int, int) { return unlit; });
            const int w = size.x, h = size.y;
            glm::mat4 piece;
            glm::vec4 pt;
            sub_plane(world, t, static_cast<float>(j) / tx, static_cast<float>(k) / tz, static_cast<float>(w) / tx,
                      static_cast<float>(h) / tz, piece, pt);
            const int split = unlit ? 1 : spot_pool_split(piece);
            if (split == 1) {
              any = consider(i, piece, pt, unlit) || any;
              continue;
            }
            // Close under a spot (a car's headlights): the pool it throws along the ground changes within a
            // few metres, which vertices a tile apart cannot show.
            for (int b = 0; b < split; ++b)
              for (int a = 0; a < split; ++a) {
                glm::mat4 small;
                glm::vec4 st;
                sub_plane(piece, pt, static_cast<float>(a) / split, static_cast<float>(b) / split, 1.0f / split,
                          1.0f / split, small, st);
                any = consider(i, small, st, false) || any;
              }
          }
      }
    if (!any) ++items_culled;
  }
  std::sort(m_opaque.begin(), m_opaque.end());
  std::sort(m_blended.begin(), m_blended.end());

  instances.clear();
  batches.clear();
  auto emit = [&](const std::vector<SortKey>& order) {
    bool fresh = true;  // opaque and blended items never share a batch
    for (const SortKey& k : order) {
      const Piece& p = m_pieces[k.index];
      const DrawItem& it = frame.items[p.item];
      if (fresh || batches.back().texture != it.texture) {
        batches.push_back({it.texture, static_cast<uint32_t>(instances.size()), 0});
        fresh = false;
      }
      ++batches.back().count;
      InstanceData& d = instances.emplace_back();
      d.world = p.world;
      d.color = it.color;
      d.emission = it.emission;
      d.tex = p.tex;
      d.mesh = it.mesh;
      int n = 0;
      for (int l = 0; l < lights.count && n < kMaxLightsPerObject && !p.unlit; ++l) {
        glm::vec4 pr = lights.position_range[l];
        glm::vec3 d2 = glm::vec3(pr) - p.centre;
        float reach = pr.w + p.radius;
        if (glm::dot(d2, d2) < reach * reach) d.lights[n++] = static_cast<uint8_t>(l);
      }
      const bool lit = n > 0;
      for (; n < kMaxLightsPerObject; ++n) d.lights[n] = 255;
      // Flat meshes only need their inner vertices where a local light falls, and while the pool it
      // makes is more than a few pixels; round ones keep their sides while they are big on screen.
      const float dist = std::max(glm::distance(p.centre, camera_position), 1e-3f);
      if (it.mesh == Mesh::Box || it.mesh == Mesh::Plane) {
        const float px =
            flat_radius(it.mesh, p.world, (camera_position - p.centre) / dist) * pixels_per_unit_at_1m / dist;
        d.detail = lit && px > kCoarseBelowPx ? Detail::Fine : Detail::Coarse;
      } else {
        // How many sides a round mesh needs depends on the radius of its round part, not on its bounds: a
        // lamp post 5 m tall and 0.2 m thick is a thin line long before it is short.
        const float px = round_radius(it.mesh, p.world) * pixels_per_unit_at_1m / dist;
        d.detail = px > kCoarseBelowPx ? Detail::Fine : px > kFarBelowPx ? Detail::Coarse : Detail::Far;
      }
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

void FramePlan::ui_batch(int texture) {
  if (ui_batches.empty() || ui_batches.back().texture != texture)
    ui_batches.push_back({texture, static_cast<uint32_t>(ui_vertices.size() / 4), 0});
  ++ui_batches.back().quads;
}

void FramePlan::ui_corners(const glm::vec2 (&p)[4], const glm::vec2 (&uv)[4], const uint8_t (&color)[4]) {
  UiVertex v{};
  std::copy(color, color + 4, v.color);
  for (int i = 0; i < 4; ++i) {
    v.position = p[i];
    v.uv = uv[i];
    ui_vertices.push_back(v);
  }
}

void FramePlan::ui_quad(glm::vec2 min, glm::vec2 max, glm::vec4 uv, const uint8_t (&color)[4]) {
  const glm::vec2 p[4] = {{min.x, min.y}, {max.x, min.y}, {max.x, max.y}, {min.x, max.y}};
  const glm::vec2 t[4] = {{uv.x, uv.y}, {uv.z, uv.y}, {uv.z, uv.w}, {uv.x, uv.w}};
  ui_corners(p, t, color);
}

// A radial fill as a fan of triangles from the centre, clockwise from the top (counter-clockwise when
// reversed), each triangle spanning one straight stretch of the rectangle's edge. Each goes out as a
// quad whose last corner repeats, so it shares the quads' index pattern.
void FramePlan::ui_radial(const UiQuad& q, const uint8_t (&color)[4]) {
  constexpr float kTau = 6.2831853f;
  const glm::vec2 c = (q.min + q.max) * 0.5f, half = (q.max - q.min) * 0.5f;
  const float side = q.fill_reverse ? -1.0f : 1.0f;
  auto edge_point = [&](float a) {  // where the ray at angle a from the top meets the edge
    glm::vec2 d(std::sin(a) * side, -std::cos(a));
    float tx = std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e30f;
    float ty = std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e30f;
    return c + d * std::min(tx, ty);
  };
  auto uv_at = [&](glm::vec2 p) {
    glm::vec2 f = (p - q.min) / (q.max - q.min);
    return glm::vec2(q.uv.x + (q.uv.z - q.uv.x) * f.x, q.uv.y + (q.uv.w - q.uv.y) * f.y);
  };
  const float corner = std::atan2(half.x, half.y);
  const float breaks[6] = {0, corner, kTau / 2 - corner, kTau / 2 + corner, kTau - corner, kTau};
  const float end = clamp01(q.fill) * kTau;
  for (int i = 0; i < 5 && breaks[i] < end; ++i) {
    glm::vec2 a = edge_point(breaks[i]), b = edge_point(std::min(breaks[i + 1], end));
    const glm::vec2 p[4] = {c, a, b, b};
    const glm::vec2 t[4] = {uv_at(c), uv_at(a), uv_at(b), uv_at(b)};
    ui_batch(q.texture >= 0 ? q.texture : kUiAtlas);
    ui_corners(p, t, color);
  }
}

void FramePlan::plan_ui(const FrameData& frame, const FontAtlas* fonts) {
  ui_vertices.clear();
  ui_batches.clear();
  const glm::vec2 white = FontAtlas::white_uv();
  const glm::vec4 white_uv(white, white);
  uint8_t color[4];
  for (const UiDraw& draw : frame.ui) {
    if (const UiQuad* q = std::get_if<UiQuad>(&draw)) {
      if (q->color.a <= 0 || q->max.x <= q->min.x || q->max.y <= q->min.y) continue;
      float fill = clamp01(q->fill);
      if (q->fill_kind != Fill::None && fill <= 0) continue;
      for (int i = 0; i < 4; ++i) color[i] = to_byte(q->color[i]);
      const bool pictured = q->texture >= 0;
      glm::vec2 min = q->min, max = q->max;
      glm::vec4 uv = pictured ? q->uv : white_uv;
      switch (q->fill_kind) {
        case Fill::None: break;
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
        case Fill::Radial: {
          UiQuad r = *q;
          r.uv = uv;
          ui_radial(r, color);
          continue;
        }
      }
      ui_batch(pictured ? q->texture : kUiAtlas);
      ui_quad(min, max, uv, color);
    } else if (const UiText* t = std::get_if<UiText>(&draw)) {
      if (!fonts || t->color.a <= 0 || t->text.empty()) continue;
      for (int i = 0; i < 4; ++i) color[i] = to_byte(t->color[i]);
      m_glyphs.clear();
      fonts->layout(*t, m_glyphs);
      for (const GlyphQuad& g : m_glyphs) {
        ui_batch(kUiAtlas);
        ui_quad(g.min, g.max, glm::vec4(g.uv_min, g.uv_max), color);
      }
    }
  }
}

}  // namespace ks::render
