// The built-in meshes: inside their unit box, closed where they should be, wound to face outwards.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "render/meshes.h"

namespace ks::render {
namespace {

struct MeshCase {
  Mesh mesh;
  const char* name;
  float volume;  ///< for closed meshes; 0 for open ones
  float area;    ///< for open ones
  glm::vec3 open_normal;
};

class BuiltinMesh : public ::testing::TestWithParam<MeshCase> {};

constexpr Detail kDetails[] = {Detail::Fine, Detail::Coarse, Detail::Far};

TEST_P(BuiltinMesh, FitsTheUnitBoxWithUnitNormalsAndUvs) {
  for (Detail detail : kDetails) {
    SCOPED_TRACE(static_cast<int>(detail));
    MeshData m = build_mesh(GetParam().mesh, detail);
    ASSERT_FALSE(m.vertices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    for (const Vertex& v : m.vertices) {
      for (int a = 0; a < 3; ++a) EXPECT_LE(std::abs(v.position[a]), 0.5f + 1e-5f);
      EXPECT_LE(glm::length(v.position), kMeshBoundRadius + 1e-5f);
      EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
      EXPECT_GE(v.uv.x, -1e-5f);
      EXPECT_LE(v.uv.x, 1 + 1e-5f);
    }
    for (uint16_t i : m.indices) EXPECT_LT(i, m.vertices.size());
  }
}

// The signed volume (divergence theorem) is the true volume only when every triangle faces outwards and
// the surface is closed; a single flipped or missing face changes it. Coarser round meshes cut more off
// but still close, and never have more triangles than finer ones.
TEST_P(BuiltinMesh, TrianglesFaceOutwardsAndCloseTheSolid) {
  const MeshCase& c = GetParam();
  size_t finer_triangles = SIZE_MAX;
  for (Detail detail : kDetails) {
    SCOPED_TRACE(static_cast<int>(detail));
    MeshData m = build_mesh(c.mesh, detail);
    EXPECT_LE(m.indices.size() / 3, finer_triangles);
    finer_triangles = m.indices.size() / 3;
    double volume = 0, area = 0;
    glm::dvec3 area_vector(0);
    for (size_t t = 0; t < m.indices.size(); t += 3) {
      const Vertex& a = m.vertices[m.indices[t]];
      const Vertex& b = m.vertices[m.indices[t + 1]];
      const Vertex& d = m.vertices[m.indices[t + 2]];
      glm::dvec3 pa(a.position), pb(b.position), pd(d.position);
      glm::dvec3 cross = glm::cross(pb - pa, pd - pa);
      volume += glm::dot(pa, glm::cross(pb, pd)) / 6.0;
      area += glm::length(cross) / 2.0;
      area_vector += cross / 2.0;
      glm::dvec3 n(a.normal + b.normal + d.normal);
      if (glm::length(cross) > 1e-9) {
        EXPECT_GT(glm::dot(cross, n), 0.0) << "triangle " << t / 3 << " faces inwards";
      }
    }
    if (c.volume > 0 && detail == Detail::Fine) {
      EXPECT_NEAR(volume, c.volume, c.volume * 0.07);  // facets cut a little off round solids
    } else if (c.volume > 0) {
      EXPECT_GT(volume, c.volume * 0.6);
      EXPECT_LT(volume, c.volume * 1.0001);
    } else {
      EXPECT_NEAR(area, c.area, 1e-4);
      EXPECT_NEAR(glm::length(area_vector - glm::dvec3(c.open_normal) * static_cast<double>(c.area)), 0.0, 1e-4)
          << "faces its side";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    All, BuiltinMesh,
    ::testing::Values(MeshCase{Mesh::Box, "Box", 1.0f, 0, {}}, MeshCase{Mesh::Cylinder, "Cylinder", kPi / 4, 0, {}},
                      MeshCase{Mesh::Sphere, "Sphere", kPi / 6, 0, {}}, MeshCase{Mesh::Ramp, "Ramp", 0.5f, 0, {}},
                      MeshCase{Mesh::Plane, "Plane", 0, 1, {0, 1, 0}}, MeshCase{Mesh::Quad, "Quad", 0, 1, {0, 0, -1}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ks::render
