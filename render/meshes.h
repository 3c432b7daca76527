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

/// How finely a mesh is made. Fine is the mesh as it is meant to look; coarse has the same shape in
/// fewer triangles (boxes and planes lose only the inner vertices that catch local lights, round meshes
/// get fewer sides), for what is far away or unlit; far gives round meshes fewer sides again, for what
/// spans a few pixels, where every triangle costs a software rasteriser more than its pixels do.
enum class Detail : uint8_t { Fine, Coarse, Far };
inline constexpr int kDetailCount = 3;

/// Builds one of the built-in meshes.
MeshData build_mesh(Mesh mesh, Detail detail = Detail::Fine);

/// Radius of the sphere around the origin that holds any built-in mesh (they all fit the unit box).
inline constexpr float kMeshBoundRadius = 0.8660254f;

}  // namespace ks::render
