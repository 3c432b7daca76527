#pragma once
// The CPU half of drawing a frame, shared by the GL and the null renderer: camera matrices, culling by
// frustum and per-layer distance, light selection, instance data grouped into batches by mesh and texture,
// billboards and UI vertices. Every list is a member reused from frame to frame.
#include <cstdint>
#include <vector>

#include "render/frame.h"
#include "render/text.h"

namespace ks::render {

/// Per-instance attributes of the lit shader, in its attribute order.
struct InstanceData {
  glm::vec4 world[4];  ///< columns of the world matrix
  glm::vec4 color;
  glm::vec4 emission;            ///< rgb; w unused
  glm::vec4 tex;                 ///< offset xy, scale zw
  uint8_t lights[kMaxLightsPerObject];  ///< indices into the frame's light array, 255 ends the list
};

/// One instanced draw: `count` instances of a mesh from `first` in the instance list.
struct MeshBatch {
  Mesh mesh;
  int texture;
  uint32_t first, count;
};

struct BillboardInstance {
  glm::vec4 position_size;
  glm::vec4 color;
};

struct BillboardBatch {
  int texture;
  uint32_t first, count;
};

/// A UI corner. params: x fill amount, y radial fill (0 none, 1 clockwise, -1 counter-clockwise),
/// z what colours it (0 flat, 1 picture, 2 glyph coverage).
struct UiVertex {
  glm::vec2 position;
  glm::vec2 uv;
  uint8_t color[4];
  glm::vec2 local;  ///< -1..1 across the quad, y up, for radial fill
  glm::vec4 params;
};

/// Consecutive UI quads sharing a picture (flat quads and text fit in any batch).
struct UiBatch {
  int texture;
  uint32_t first_quad, quads;
};

/// The lights of one frame packed for the shader's uniform arrays.
struct LightBlock {
  glm::vec4 position_range[kMaxLights];
  glm::vec4 direction_cos_outer[kMaxLights];
  glm::vec4 color_cos_inner[kMaxLights];  ///< colour times intensity
  int count = 0;
};

class FramePlan {
 public:
  /// Lays out the frame for a w x h target. texture_alpha[id] != 0 marks pictures with see-through
  /// pixels (drawn blended); fonts may be null, then texts produce no glyphs.
  void build(const FrameData& frame, int width, int height, const std::vector<uint8_t>& texture_alpha,
             const FontAtlas* fonts);

  glm::mat4 view{1}, proj{1}, view_proj{1};
  glm::vec3 camera_position{0}, camera_right{1, 0, 0}, camera_up{0, 1, 0};

  std::vector<InstanceData> instances;
  std::vector<MeshBatch> batches;  ///< opaque ones first, then the blended ones from far to near
  size_t first_blended = 0;
  LightBlock lights;

  bool sky = false;
  std::vector<BillboardInstance> billboards;  ///< far to near
  std::vector<BillboardBatch> billboard_batches;

  std::vector<UiVertex> ui_vertices;  ///< four per quad: top-left, top-right, bottom-right, bottom-left
  std::vector<UiBatch> ui_batches;

  int items_culled = 0;

  /// Draw calls this plan costs.
  int draw_calls() const {
    return static_cast<int>(batches.size() + billboard_batches.size() + ui_batches.size()) + (sky ? 1 : 0);
  }

 private:
  struct SortKey {
    uint64_t key;
    uint32_t index;
    bool operator<(const SortKey& o) const { return key < o.key; }
  };
  struct Visible {
    glm::vec3 centre;
    float radius;
  };
  void select_lights(const FrameData& frame);
  void plan_items(const FrameData& frame, const std::vector<uint8_t>& texture_alpha);
  void plan_billboards(const FrameData& frame);
  void plan_ui(const FrameData& frame, const FontAtlas* fonts);
  void ui_quad(glm::vec2 min, glm::vec2 max, glm::vec4 uv, const glm::vec4& color, glm::vec4 params, int texture);

  std::vector<SortKey> m_opaque, m_blended, m_bills;
  std::vector<Visible> m_visible;
  std::vector<SortKey> m_light_order;
  glm::vec4 m_planes[6]{};
  std::vector<GlyphQuad> m_glyphs;
};

}  // namespace ks::render
