#pragma once
// The CPU half of drawing a frame, shared by the GL and the null renderer: camera matrices, culling by
// frustum and per-layer distance, light selection, instances grouped into batches by picture (whatever
// their mesh), billboards and UI vertices. Every list is a member reused from frame to frame.
#include <cstdint>
#include <vector>

#include "render/frame.h"
#include "render/meshes.h"
#include "render/text.h"

namespace ks::render {

/// One mesh placed in the world, with what its material and the lights make of it.
struct InstanceData {
  glm::mat4 world;
  glm::vec4 color;
  glm::vec3 emission;
  glm::vec4 tex;  ///< offset xy, scale zw
  Mesh mesh;
  Detail detail;
  uint8_t lights[kMaxLightsPerObject];  ///< indices into the frame's light array, 255 ends the list
};

/// Meshes smaller than this on screen (radius in pixels) are drawn coarse: round ones with fewer sides,
/// flat ones without the inner vertices a light pool needs. Round ones below the second get the fewest
/// sides.
inline constexpr float kCoarseBelowPx = 40.0f;
inline constexpr float kFarBelowPx = 12.0f;

/// One draw: `count` instances from `first` in the instance list, all with one picture.
struct MeshBatch {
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

/// A UI corner. Every UI pixel is its colour times one texel: of its picture, or of the font atlas
/// (glyph coverage, or the atlas's white corner for flat quads), so the shader has no branches.
struct UiVertex {
  glm::vec2 position;
  glm::vec2 uv;
  uint8_t color[4];
};

/// Consecutive UI quads sampling one texture: a picture, or the font atlas (kUiAtlas) for text and
/// flat quads.
struct UiBatch {
  int texture;
  uint32_t first_quad, quads;
};
inline constexpr int kUiAtlas = -1;

/// The lights of one frame packed for the shader's uniform arrays.
struct LightBlock {
  glm::vec4 position_range[kMaxLights];
  glm::vec4 direction_cos_outer[kMaxLights];
  glm::vec4 color_cos_inner[kMaxLights];  ///< colour times intensity
  int count = 0;
};

/// Planes wider than a tile are drawn in blocks of about kPlaneBlock (at most kMaxBlocks a side), each
/// culled on its own; blocks a light reaches are cut into tiles of about kPlaneTile, so lights reach them
/// tile by tile and their vertices lie close enough for per-vertex lighting. The tiles no light reaches
/// are joined again into rectangles, and unlit blocks into rows across the view: every triangle costs a
/// software rasteriser the pixels along its edges twice.
inline constexpr float kPlaneTile = 12.0f;
/// Within kPoolReach of a spot light, lit tiles go in pieces of about kPoolTile: a spot aimed along the
/// ground (headlights) lights it most within a few metres of its foot.
inline constexpr float kPoolTile = 3.0f;
inline constexpr float kPoolReach = 24.0f;
inline constexpr float kPlaneBlock = 48.0f;
inline constexpr int kMaxBlocks = 16;

class FramePlan {
 public:
  /// Lays out the frame for a w x h target. texture_alpha[id] != 0 marks pictures with see-through
  /// pixels (drawn blended); fonts may be null, then texts produce no glyphs.
  void build(const FrameData& frame, int width, int height, const std::vector<uint8_t>& texture_alpha,
             const FontAtlas* fonts);

  glm::mat4 view{1}, proj{1}, view_proj{1};
  float pixels_per_unit_at_1m = 1;  ///< screen pixels a 1 m object spans at 1 m away
  glm::vec3 camera_position{0}, camera_right{1, 0, 0}, camera_up{0, 1, 0}, camera_forward{0, 0, 1};

  std::vector<InstanceData> instances;
  std::vector<MeshBatch> batches;  ///< opaque ones first, then the blended ones from far to near
  size_t first_blended = 0;
  LightBlock lights;

  bool sky = false;
  /// How far under the horizon the sky needs drawing, in degrees: below that, a floor in view (an opaque
  /// plane facing up, with the camera over it) covers every direction. 90 when none does.
  float sky_down_to_deg = 90;
  std::vector<BillboardInstance> billboards;  ///< far to near
  std::vector<BillboardBatch> billboard_batches;

  std::vector<UiVertex> ui_vertices;  ///< four per quad: top-left, top-right, bottom-right, bottom-left
  std::vector<UiBatch> ui_batches;

  int items_culled = 0;  ///< items with no piece in view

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
  // One thing to draw: an item, or one tile of a large plane.
  struct Piece {
    uint32_t item;
    glm::mat4 world;
    glm::vec4 tex;
    glm::vec3 centre;
    float radius;
    bool unlit;  ///< a stretch of plane no light reaches, whatever its bounds touch
  };
  void select_lights(const FrameData& frame);
  void plan_items(const FrameData& frame, const std::vector<uint8_t>& texture_alpha);
  void plan_billboards(const FrameData& frame);
  void plan_ui(const FrameData& frame, const FontAtlas* fonts);
  void ui_batch(int texture);
  void ui_quad(glm::vec2 min, glm::vec2 max, glm::vec4 uv, const uint8_t (&color)[4]);
  void ui_corners(const glm::vec2 (&p)[4], const glm::vec2 (&uv)[4], const uint8_t (&color)[4]);
  void ui_radial(const UiQuad& q, const uint8_t (&color)[4]);

  std::vector<SortKey> m_opaque, m_blended, m_bills;
  std::vector<Piece> m_pieces;
  enum CellState : uint8_t { kCulled, kUnlit, kLit, kPlaced };
  std::vector<uint8_t> m_blocks;  ///< a CellState per block of the plane being cut
  std::vector<uint8_t> m_tiles;   ///< a CellState per tile of the lit block being cut
  std::vector<SortKey> m_light_order;
  glm::vec4 m_planes[6]{};
  float m_corner_cos = 1;  ///< cosine between the view's axis and its corners
  std::vector<GlyphQuad> m_glyphs;
};

}  // namespace ks::render
