// How a frame is planned before any GL call: culling, batching, blending order, lights, UI batches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "render/frame_plan.h"
#include "render/text.h"

namespace ks::render {
namespace {

DrawItem item(Mesh mesh, glm::vec3 at, int texture = -1, float alpha = 1) {
  DrawItem d;
  d.mesh = mesh;
  d.world = glm::translate(glm::mat4(1), at);
  d.texture = texture;
  d.color = {1, 1, 1, alpha};
  return d;
}

class Plan : public ::testing::Test {
 protected:
  void build() { plan.build(frame, 1280, 720, alpha, nullptr); }
  FrameData frame;
  FramePlan plan;
  std::vector<uint8_t> alpha = {0, 0, 1};  // texture 2 has see-through pixels
};

TEST_F(Plan, InstancesAreGroupedByPictureWhateverTheirMesh) {
  const Mesh meshes[3] = {Mesh::Box, Mesh::Cylinder, Mesh::Sphere};
  for (int i = 0; i < 300; ++i) {
    frame.items.push_back(item(meshes[i % 3], {(i % 20) - 10.0f, 0, 10.0f + i / 20}, i % 2 ? 1 : -1));
    frame.items.back().color.r = static_cast<float>(i);  // tags the item
  }
  build();
  ASSERT_EQ(plan.batches.size(), 2u);
  EXPECT_EQ(plan.first_blended, 2u);
  EXPECT_EQ(plan.instances.size(), 300u);
  uint32_t next = 0;
  for (const MeshBatch& b : plan.batches) {
    EXPECT_EQ(b.first, next) << "batches are contiguous";
    next += b.count;
    int seen[3] = {};
    float last_z = -1;
    for (uint32_t k = b.first; k < b.first + b.count; ++k) {
      const InstanceData& in = plan.instances[k];
      const DrawItem& src = frame.items[static_cast<size_t>(in.color.r)];
      EXPECT_EQ(src.texture, b.texture);
      EXPECT_EQ(in.mesh, src.mesh);
      ++seen[static_cast<int>(in.mesh) == 0 ? 0 : static_cast<int>(in.mesh) == 1 ? 1 : 2];
      EXPECT_GE(in.world[3].z, last_z) << "near to far inside a batch";
      last_z = in.world[3].z;
    }
    EXPECT_GT(seen[0] * seen[1] * seen[2], 0) << "meshes share a batch";
  }
  EXPECT_EQ(plan.draw_calls(), 3) << "two batches and the sky";
}

TEST_F(Plan, LargePlanesAreCutFinelyOnlyWhereALightFalls) {
  DrawItem ground = item(Mesh::Plane, {0, -1, 60});
  ground.world = glm::scale(ground.world, glm::vec3(48, 1, 24));  // one block, or 4 x 2 tiles of 12 m
  ground.tex_scale = {8, 4};
  ground.tex_offset = {0.5f, 0};
  frame.items.push_back(ground);
  frame.camera.position = {0, 50, 60};
  frame.camera.rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0));  // looking straight down
  build();
  ASSERT_EQ(plan.instances.size(), 1u) << "unlit, the plane stays whole";
  EXPECT_EQ(plan.instances[0].detail, Detail::Coarse);

  // The lamp reaches the four middle tiles; the columns of two tiles either side go as one piece each.
  Light lamp;
  lamp.position = {0, 0, 60};
  lamp.range = 5;
  frame.lights.push_back(lamp);
  build();
  ASSERT_EQ(plan.instances.size(), 6u);
  float area = 0;
  int lit = 0;
  for (const InstanceData& in : plan.instances) {
    const float w = glm::length(glm::vec3(in.world[0])), d = glm::length(glm::vec3(in.world[2]));
    area += w * d;
    const glm::vec3 at(in.world[3]);
    // The picture runs on across the pieces: 8 x 4 repeats over 48 x 24 m, starting at (0.5, 0).
    EXPECT_FLOAT_EQ(in.tex.z, w / 6) << "repeats in proportion to the piece's width";
    EXPECT_FLOAT_EQ(in.tex.w, d / 6);
    EXPECT_FLOAT_EQ(in.tex.x, 0.5f + (at.x - w / 2 + 24) / 6) << "starts where the whole plane's picture is there";
    EXPECT_FLOAT_EQ(in.tex.y, (at.z - d / 2 - 48) / 6);
    if (in.lights[0] != 255) {
      ++lit;
      EXPECT_FLOAT_EQ(w, 12.0f);
      EXPECT_FLOAT_EQ(d, 12.0f);
      EXPECT_EQ(in.detail, Detail::Fine) << "a lit tile keeps the vertices the light lands on";
    } else {
      EXPECT_FLOAT_EQ(w, 12.0f) << "an unlit column";
      EXPECT_FLOAT_EQ(d, 24.0f);
      EXPECT_EQ(in.detail, Detail::Coarse);
    }
  }
  EXPECT_FLOAT_EQ(area, 48.0f * 24.0f) << "the pieces cover the plane once";
  EXPECT_EQ(lit, 4) << "only the tiles round the lamp take it";
}

// Unlit blocks of a large plane join into rows across the view, but never so deep that the fog, worked
// out at their corners from the view depth, spans more than a block's depth would.
TEST_F(Plan, UnlitBlocksJoinAcrossTheViewNotAlongIt) {
  DrawItem ground = item(Mesh::Plane, {0, -1, 0});
  ground.world = glm::scale(ground.world, glm::vec3(480, 1, 480));  // 10 x 10 blocks of 48 m
  frame.items.push_back(ground);
  frame.camera.position = {0, 2, -230};
  for (float yaw : {0.0f, 45.0f}) {
    frame.camera.rotation = glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0));
    build();
    const glm::vec3 fwd = frame.camera.rotation * glm::vec3(0, 0, 1);
    const float block_depth = 48 * (std::abs(fwd.x) + std::abs(fwd.z));
    float widest = 0;
    for (const InstanceData& in : plan.instances) {
      const glm::vec3 ax(in.world[0]), az(in.world[2]);
      EXPECT_LE(std::abs(glm::dot(ax, fwd)) + std::abs(glm::dot(az, fwd)), 1.25f * block_depth + 0.01f)
          << "a piece's view depth spans little more than a block's, yaw " << yaw;
      EXPECT_EQ(in.lights[0], 255);
      widest = std::max(widest, glm::length(ax));
    }
    if (yaw == 0) {
      EXPECT_LT(plan.instances.size(), 20u) << "rows of blocks, not blocks";
      EXPECT_GT(widest, 48 * 3.0f) << "a row across the view is one piece";
    } else {
      EXPECT_FLOAT_EQ(widest, 48) << "seen diagonally every block goes alone";
    }
  }
}

// At 1280x720 with 60 degrees of view a metre 1 m away spans 623.5 pixels. Boxes and planes are judged
// by their bounds (a unit box: 0.866 m of radius) and keep the inner vertices a lamp's pool needs only
// while lit and large; round meshes by the radius of their round part (a unit sphere's is 0.5 m, a
// cylinder's is taken across its axis), losing sides as it shrinks: 2 m away it is large, 20 m a blob,
// 100 m a few pixels.
TEST_F(Plan, MeshesLoseDetailAsTheyShrinkOnScreen) {
  struct Case {
    Mesh mesh;
    float distance;
    bool lit;
    Detail detail;
    glm::vec3 scale = glm::vec3(1);
    float above = 0;  ///< > 0: the eye this high over it instead of `distance` before it
  } cases[] = {{Mesh::Sphere, 2, false, Detail::Fine},
               {Mesh::Sphere, 20, false, Detail::Coarse},
               {Mesh::Sphere, 30, false, Detail::Far},
               {Mesh::Cylinder, 100, false, Detail::Far},
               // a lamp post: tall enough for fine bounds, but 0.2 m thick, a few pixels across at 10 m
               {Mesh::Cylinder, 10, false, Detail::Far, {0.2f, 5, 0.2f}},
               {Mesh::Cylinder, 10, false, Detail::Coarse, {1, 0.2f, 1}},  // a wheel lying flat
               {Mesh::Box, 2, false, Detail::Coarse},
               {Mesh::Box, 2, true, Detail::Fine},
               {Mesh::Box, 100, true, Detail::Coarse},
               // flat meshes count by the area they show: a lit 10 m tile 40 m off, 2 m under the eye
               {Mesh::Plane, 40, true, Detail::Coarse, {10, 1, 10}},   // seen across, a sliver
               {Mesh::Plane, 40, true, Detail::Fine, {10, 1, 10}, 6},  // seen from 6 m above
               {Mesh::Box, 40, true, Detail::Coarse, {10, 0.1f, 10}},  // a slab seen across
               {Mesh::Box, 40, true, Detail::Fine, {10, 10, 0.1f}}};   // a wall facing the eye
  for (const Case& c : cases) {
    frame.items.assign(1, item(c.mesh, {0, -2, c.distance}));
    frame.items[0].world = glm::scale(frame.items[0].world, c.scale);
    frame.camera.position = {0, 0, 0};
    frame.camera.rotation = glm::quat(1, 0, 0, 0);
    if (c.above > 0) {  // the eye straight over it, looking down
      frame.camera.position = {0, c.above - 2, c.distance};
      frame.camera.rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0));
    }
    frame.lights.clear();
    if (c.lit) {
      Light lamp;
      lamp.position = {0, -1, c.distance};
      lamp.range = 3;
      frame.lights.push_back(lamp);
    }
    build();
    ASSERT_EQ(plan.instances.size(), 1u);
    EXPECT_EQ(plan.instances[0].detail, c.detail)
        << static_cast<int>(c.mesh) << " at " << c.distance << " m" << (c.lit ? ", lit" : "");
  }
}

TEST_F(Plan, SeeThroughItemsComeLastFromFarToNear) {
  frame.items.push_back(item(Mesh::Box, {0, 0, 5}, -1, 0.5f));
  frame.items.push_back(item(Mesh::Box, {0, 0, 20}, -1, 0.5f));
  frame.items.push_back(item(Mesh::Box, {0, 0, 10}, 2));  // opaque colour, see-through picture
  frame.items.push_back(item(Mesh::Box, {0, 0, 30}));
  build();
  ASSERT_EQ(plan.first_blended, 1u);
  std::vector<float> depths;
  for (size_t b = plan.first_blended; b < plan.batches.size(); ++b)
    for (uint32_t k = 0; k < plan.batches[b].count; ++k)
      depths.push_back(plan.instances[plan.batches[b].first + k].world[3].z);
  EXPECT_EQ(depths, (std::vector<float>{20, 10, 5}));
}

TEST_F(Plan, CullsOutsideTheViewAndBeyondLayerDistances) {
  frame.camera.far = 100;
  frame.camera.layer_cull[10] = 40;
  frame.items.push_back(item(Mesh::Box, {0, 0, -5}));   // behind
  frame.items.push_back(item(Mesh::Box, {0, 0, 150}));  // past the far plane
  frame.items.push_back(item(Mesh::Box, {60, 0, 5}));   // far to the side
  DrawItem layered = item(Mesh::Box, {0, 0, 50});
  layered.layer = 10;
  frame.items.push_back(layered);
  layered.layer = 11;  // same distance, a layer without its own limit
  frame.items.push_back(layered);
  DrawItem big = item(Mesh::Box, {0, 0, -5});  // centre behind, but large enough to reach into view
  big.world = glm::scale(big.world, glm::vec3(20));
  frame.items.push_back(big);
  // Centres past the far plane, edges short of it: the box goes, the plane (by its nearest point) stays.
  DrawItem straddling = item(Mesh::Box, {0, -1, 104});
  straddling.world = glm::scale(straddling.world, glm::vec3(10, 1, 10));
  frame.items.push_back(straddling);
  straddling.mesh = Mesh::Plane;
  frame.items.push_back(straddling);
  build();
  EXPECT_EQ(plan.items_culled, 5);
  ASSERT_EQ(plan.instances.size(), 3u);
  EXPECT_TRUE(std::any_of(plan.instances.begin(), plan.instances.end(),
                          [](const InstanceData& d) { return d.mesh == Mesh::Plane; }));
}

// How far under the horizon the floor in view really ends, seen from the eye: in every direction along
// the floor, where it stops (at its edge, or where the eye's reach ends), the steepest of those.
float floor_ends_deg(const glm::mat4& world, glm::vec3 eye, float reach) {
  const glm::vec3 centre(world[3]), x(world[0]), z(world[2]);
  const glm::vec3 ux = glm::normalize(x), uz = glm::normalize(z), up = glm::normalize(glm::cross(z, x));
  const glm::vec3 rel = eye - centre;
  const float a = glm::dot(rel, ux), b = glm::dot(rel, uz), above = glm::dot(rel, up);
  const float hx = 0.5f * glm::length(x), hz = 0.5f * glm::length(z);
  const float along_reach = std::sqrt(std::max(reach * reach - above * above, 0.0f));
  float steepest = -90;
  for (int k = 0; k < 720; ++k) {
    const float phi = static_cast<float>(k) * kPi / 360;
    const float dx = std::cos(phi), dz = std::sin(phi);
    float t = along_reach;
    if (dx != 0) t = std::min(t, ((dx > 0 ? hx : -hx) - a) / dx);
    if (dz != 0) t = std::min(t, ((dz > 0 ? hz : -hz) - b) / dz);
    const glm::vec3 end = centre + ux * (a + t * dx) + uz * (b + t * dz);
    const glm::vec3 d = eye - end;
    steepest = std::max(steepest, glm::degrees(std::atan2(d.y, std::hypot(d.x, d.z))));
  }
  return steepest;
}

TEST_F(Plan, TheSkyIsDrawnDownToWhereTheFloorInViewEnds) {
  struct Case {
    const char* what;
    glm::vec3 eye;
    bool covered;  ///< false: nothing is sure to hide the sky, it is drawn whole
    float far = 1000, cull = 0, alpha = 1, tilt_deg = 0;
  } cases[] = {
      {"2 m over a 400 m floor, 100 m from its nearest edge", {0, 2, 100}, true},
      {"at its middle, the far plane nearer than its edges", {0, 2, 0}, true, 150},
      {"its layer drawn to 50 m only", {0, 2, 0}, true, 1000, 50},
      {"high over it", {30, 80, -20}, true},
      {"tilted half a degree, so that it falls away on one side", {0, 2, 100}, true, 1000, 0, 1, 0.5f},
      {"past its edge", {0, 2, 250}, false},
      {"under it", {0, -2, 0}, false},
      {"so close that the near plane cuts into it", {0, 0.2f, 0}, false},
      {"see-through", {0, 2, 0}, false, 1000, 0, 0.5f},
      {"a slope, not a floor", {0, 2, 0}, false, 1000, 0, 1, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frame.camera.position = c.eye;
    frame.camera.far = c.far;
    frame.camera.layer_cull[3] = c.cull;
    DrawItem floor = item(Mesh::Plane, {0, 0, 0}, -1, c.alpha);
    floor.layer = 3;
    floor.world = glm::rotate(glm::mat4(1), glm::radians(c.tilt_deg), glm::vec3(1, 0, 0)) *
                  glm::scale(glm::mat4(1), glm::vec3(400, 1, 400));
    frame.items.assign(1, floor);
    build();
    if (!c.covered) {
      EXPECT_EQ(plan.sky_down_to_deg, 90);
      continue;
    }
    // Down to where the floor ends, so no sky is left out, and not much further, so it saves something.
    const float ends = floor_ends_deg(floor.world, c.eye, c.cull > 0 ? std::min(c.cull, c.far) : c.far);
    EXPECT_GE(plan.sky_down_to_deg, ends - 1e-3f);
    EXPECT_LE(plan.sky_down_to_deg, ends + 1.0f);
  }
  frame.camera.position = {0, 2, 100};
  frame.items.clear();
  build();
  EXPECT_EQ(plan.sky_down_to_deg, 90) << "no floor at all";
  frame.items.push_back(item(Mesh::Plane, {0, 0, 0}));
  frame.items.back().world = glm::scale(glm::mat4(1), glm::vec3(400, 1, 400));
  frame.items.push_back(item(Mesh::Plane, {0, -1, 0}));  // a wider floor under it: the one ending further out counts
  frame.items.back().world =
      glm::translate(glm::mat4(1), glm::vec3(0, -1, 0)) * glm::scale(glm::mat4(1), glm::vec3(4000, 1, 4000));
  build();
  EXPECT_LT(plan.sky_down_to_deg, 0.5f);
}

TEST_F(Plan, KeepsTheNearestLightsAndGivesEachObjectThoseThatReachIt) {
  for (int i = 0; i < 20; ++i) {
    Light l;
    l.position = {0, 0, 5.0f + 5.0f * static_cast<float>(19 - i)};  // listed far to near
    l.range = 4.5f;
    frame.lights.push_back(l);
  }
  Light behind;  // near, but its whole range is out of view
  behind.position = {0, 0, -10};
  behind.range = 3;
  frame.lights.push_back(behind);
  frame.items.push_back(item(Mesh::Box, {0, 0, 10}));
  frame.items.push_back(item(Mesh::Box, {0, 0, 200}));
  build();
  ASSERT_EQ(plan.lights.count, kMaxLights);
  for (int k = 0; k < kMaxLights; ++k)
    EXPECT_FLOAT_EQ(plan.lights.position_range[k].z, 5.0f + 5.0f * static_cast<float>(k)) << "nearest first";
  // The box at 10 m is reached by the lights at 5, 10 and 15 m (4.5 m range plus its own
  // half-diagonal of 0.87 m passes 5 m; 4 m would not).
  const InstanceData* near_box = &plan.instances[0];
  if (near_box->world[3].z != 10) near_box = &plan.instances[1];
  EXPECT_EQ(near_box->lights[0], 0);
  EXPECT_EQ(near_box->lights[1], 1);
  EXPECT_EQ(near_box->lights[2], 2);
  EXPECT_EQ(near_box->lights[3], 255);
}

TEST_F(Plan, NoObjectTakesMoreLightsThanItsShaderReads) {
  for (int i = 0; i < 12; ++i) {
    Light l;
    l.position = {static_cast<float>(i) - 6, 0, 10};
    l.range = 20;
    frame.lights.push_back(l);
  }
  frame.items.push_back(item(Mesh::Box, {0, 0, 10}));
  build();
  for (int k = 0; k < kMaxLightsPerObject; ++k) EXPECT_NE(plan.instances[0].lights[k], 255);
}

TEST_F(Plan, UiBatchesBreakWhenTheSampledTextureChanges) {
  auto quad = [](int texture) {
    UiQuad q;
    q.min = {0, 0};
    q.max = {10, 10};
    q.texture = texture;
    return q;
  };
  // Flat quads sample the font atlas's white corner, so they batch with text, not with pictures.
  frame.ui = {quad(-1), quad(-1), quad(0), quad(0), quad(-1)};
  build();
  ASSERT_EQ(plan.ui_batches.size(), 3u);
  EXPECT_EQ(plan.ui_batches[0].texture, kUiAtlas);
  EXPECT_EQ(plan.ui_batches[0].quads, 2u);
  EXPECT_EQ(plan.ui_batches[1].texture, 0);
  EXPECT_EQ(plan.ui_batches[1].quads, 2u);
  EXPECT_EQ(plan.ui_vertices.size(), 20u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(plan.ui_vertices[static_cast<size_t>(i)].uv, FontAtlas::white_uv());
}

TEST_F(Plan, RadialFillIsAFanOverTheFilledPart) {
  UiQuad dial;
  dial.min = {100, 100};
  dial.max = {200, 200};
  dial.fill_kind = Fill::Radial;
  dial.fill = 0.25f;  // clockwise from the top: the top-right quarter
  frame.ui = {dial};
  build();
  ASSERT_EQ(plan.ui_vertices.size(), 8u) << "two triangles, from the top to the corner and on to the right";
  for (const UiVertex& v : plan.ui_vertices) {
    EXPECT_GE(v.position.x, 150.0f - 1e-3f);
    EXPECT_LE(v.position.y, 150.0f + 1e-3f);
  }
  dial.fill_reverse = true;  // counter-clockwise: the top-left quarter
  frame.ui = {dial};
  build();
  for (const UiVertex& v : plan.ui_vertices) EXPECT_LE(v.position.x, 150.0f + 1e-3f);
  dial.fill = 1;
  frame.ui = {dial};
  build();
  EXPECT_EQ(plan.ui_vertices.size(), 20u) << "the whole way round in five straight stretches";
}

struct FillCase {
  Fill kind;
  bool reverse;
  glm::vec4 rect;  ///< expected min.x, min.y, max.x, max.y
  glm::vec4 uv;
};

TEST_F(Plan, LinearFillsCutTheQuadAndItsPicture) {
  const FillCase cases[] = {
      {Fill::Horizontal, false, {100, 0, 125, 100}, {0, 0, 0.25f, 1}},
      {Fill::Horizontal, true, {175, 0, 200, 100}, {0.75f, 0, 1, 1}},
      {Fill::Vertical, false, {100, 75, 200, 100}, {0, 0.75f, 1, 1}},  // from the bottom up
      {Fill::Vertical, true, {100, 0, 200, 25}, {0, 0, 1, 0.25f}},
  };
  for (const FillCase& c : cases) {
    UiQuad q;
    q.min = {100, 0};
    q.max = {200, 100};
    q.texture = 0;
    q.fill = 0.25f;
    q.fill_kind = c.kind;
    q.fill_reverse = c.reverse;
    frame.ui = {q};
    build();
    ASSERT_EQ(plan.ui_vertices.size(), 4u);
    const UiVertex& tl = plan.ui_vertices[0];
    const UiVertex& br = plan.ui_vertices[2];
    EXPECT_EQ(glm::vec4(tl.position, br.position), c.rect);
    EXPECT_EQ(glm::vec4(tl.uv, br.uv), c.uv);
  }
  UiQuad empty;
  empty.max = {10, 10};
  empty.fill_kind = Fill::Radial;
  empty.fill = 0;
  frame.ui = {empty};
  build();
  EXPECT_TRUE(plan.ui_vertices.empty()) << "nothing to show at fill 0";
}

}  // namespace
}  // namespace ks::render
