#pragma once
// The built-in meshes as vertex and index lists, made in code (see Mesh in frame.h for their shapes).
// Triangles wind counter-clockwise seen from outside in a right-handed frame; the GL renderer mirrors Z to
// draw the engine's left-handed world and culls accordingly.
#include <cstdint>
#include <vector>

#include "render/frame.h"

namespace ks::render {

struct Vertex {
  glm::vec3 position;
  glm::vec3 normal;
  glm::vec2 uv;
};

struct MeshData {
  std::vector<Vertex> vertices;
  std::vector<uint16_t> indices;
};

/// Builds one of the built-in meshes.
MeshData build_mesh(Mesh mesh);

/// Radius of the sphere around the origin that holds any built-in mesh (they all fit the unit box).
inline constexpr float kMeshBoundRadius = 0.8660254f;

}  // namespace ks::render
