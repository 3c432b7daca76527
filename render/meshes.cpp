#include "render/meshes.h"

#include <cmath>

namespace ks::render {

namespace {

class Builder {
 public:
  explicit Builder(MeshData& out) : m_out(out) {}

  uint16_t vertex(glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
    m_out.vertices.push_back({p, n, uv});
    return static_cast<uint16_t>(m_out.vertices.size() - 1);
  }

  // Adds a triangle wound so that it faces along its vertices' normals.
  void triangle(uint16_t a, uint16_t b, uint16_t c) {
    const auto& v = m_out.vertices;
    glm::vec3 face = glm::cross(v[b].position - v[a].position, v[c].position - v[a].position);
    glm::vec3 n = v[a].normal + v[b].normal + v[c].normal;
    if (glm::dot(face, n) < 0) std::swap(b, c);
    m_out.indices.insert(m_out.indices.end(), {a, b, c});
  }

  // A flat rectangle facing n, texture right along cross(n, up) as the engine's left-handed view sees it:
  // two triangles, or with a centre vertex a fan of four. The centre is the vertex a light pool needs; a
  // fan has half the triangles of a 2x2 grid and shorter inner edges, which a software rasteriser pays for.
  void rectangle(glm::vec3 centre, glm::vec3 n, glm::vec3 up, float w, float h, bool with_centre) {
    const glm::vec3 right = glm::cross(n, up) * (0.5f * w), top = up * (0.5f * h);
    const uint16_t c0 = vertex(centre - right - top, n, {0, 0}), c1 = vertex(centre + right - top, n, {1, 0});
    const uint16_t c2 = vertex(centre + right + top, n, {1, 1}), c3 = vertex(centre - right + top, n, {0, 1});
    if (!with_centre) {
      triangle(c0, c1, c2);
      triangle(c0, c2, c3);
      return;
    }
    const uint16_t mid = vertex(centre, n, {0.5f, 0.5f});
    triangle(c0, c1, mid);
    triangle(c1, c2, mid);
    triangle(c2, c3, mid);
    triangle(c3, c0, mid);
  }

 private:
  MeshData& m_out;
};

void build_box(Builder& b, bool fine) {
  const glm::vec3 X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
  const glm::vec3 faces[6][3] = {{0.5f * Z, Z, Y},   {-0.5f * Z, -Z, Y}, {0.5f * X, X, Y},
                                 {-0.5f * X, -X, Y}, {0.5f * Y, Y, Z},   {-0.5f * Y, -Y, -Z}};
  for (const auto& f : faces) b.rectangle(f[0], f[1], f[2], 1, 1, fine);
}

void build_cylinder(Builder& b, int segments) {
  for (int i = 0; i <= segments; ++i) {
    float a = 2 * kPi * i / segments, u = static_cast<float>(i) / segments;
    glm::vec3 n(std::sin(a), 0, std::cos(a));
    uint16_t lo = b.vertex(n * 0.5f + glm::vec3(0, -0.5f, 0), n, {u, 0});
    uint16_t hi = b.vertex(n * 0.5f + glm::vec3(0, 0.5f, 0), n, {u, 1});
    if (i > 0) {
      b.triangle(static_cast<uint16_t>(lo - 2), lo, hi);
      b.triangle(static_cast<uint16_t>(lo - 2), hi, static_cast<uint16_t>(hi - 2));
    }
  }
  // Each cap is a fan from one rim vertex: two triangles fewer than a fan from the centre, the same disc.
  for (float side : {-1.0f, 1.0f}) {
    glm::vec3 n(0, side, 0);
    uint16_t first = 0;
    for (int i = 0; i < segments; ++i) {
      float a = 2 * kPi * i / segments;
      glm::vec3 r(std::sin(a) * 0.5f, 0, std::cos(a) * 0.5f);
      uint16_t v = b.vertex(r + n * 0.5f, n, {0.5f + r.x, 0.5f + r.z});
      if (i == 0) first = v;
      if (i >= 2) b.triangle(first, static_cast<uint16_t>(v - 1), v);
    }
  }
}

void build_sphere_rings(MeshData& out, int slices, int stacks) {
  Builder b(out);
  for (int j = 0; j <= stacks; ++j) {
    float phi = kPi * j / stacks;  // 0 at the top
    for (int i = 0; i <= slices; ++i) {
      float theta = 2 * kPi * i / slices;
      glm::vec3 n(std::sin(phi) * std::sin(theta), std::cos(phi), std::sin(phi) * std::cos(theta));
      b.vertex(n * 0.5f, n, {static_cast<float>(i) / slices, 1.0f - static_cast<float>(j) / stacks});
    }
  }
  auto at = [&](int i, int j) { return static_cast<uint16_t>(j * (slices + 1) + i); };
  for (int j = 0; j < stacks; ++j)
    for (int i = 0; i < slices; ++i) {
      if (j > 0) b.triangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
      if (j < stacks - 1) b.triangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
    }
}

void build_ramp(Builder& b) {
  const glm::vec3 p000(-0.5f, -0.5f, -0.5f), p100(0.5f, -0.5f, -0.5f);
  const glm::vec3 p001(-0.5f, -0.5f, 0.5f), p101(0.5f, -0.5f, 0.5f);
  const glm::vec3 p011(-0.5f, 0.5f, 0.5f), p111(0.5f, 0.5f, 0.5f);
  auto quad = [&](glm::vec3 a, glm::vec3 c, glm::vec3 d, glm::vec3 e, glm::vec3 n) {
    uint16_t i0 = b.vertex(a, n, {0, 0}), i1 = b.vertex(c, n, {1, 0});
    uint16_t i2 = b.vertex(d, n, {1, 1}), i3 = b.vertex(e, n, {0, 1});
    b.triangle(i0, i1, i2);
    b.triangle(i0, i2, i3);
  };
  quad(p001, p101, p100, p000, {0, -1, 0});
  quad(p101, p001, p011, p111, {0, 0, 1});
  quad(p000, p100, p111, p011, glm::normalize(glm::vec3(0, 1, -1)));
  for (float side : {-1.0f, 1.0f}) {
    glm::vec3 n(side, 0, 0);
    float x = 0.5f * side;
    uint16_t a = b.vertex({x, -0.5f, -0.5f}, n, {side < 0 ? 1.0f : 0.0f, 0});
    uint16_t c = b.vertex({x, -0.5f, 0.5f}, n, {side < 0 ? 0.0f : 1.0f, 0});
    uint16_t d = b.vertex({x, 0.5f, 0.5f}, n, {side < 0 ? 0.0f : 1.0f, 1});
    b.triangle(a, c, d);
  }
}

}  // namespace

MeshData build_mesh(Mesh mesh, Detail detail) {
  MeshData out;
  Builder b(out);
  const bool fine = detail == Detail::Fine;
  switch (mesh) {
    // Fine boxes have a vertex in the middle of each face, so a lamp or headlight shows on a wall.
    case Mesh::Box: build_box(b, fine); break;
    case Mesh::Cylinder: build_cylinder(b, fine ? 16 : detail == Detail::Coarse ? 8 : 6); break;
    // Fine planes have a centre vertex too, so lights falling on a plane (or a tile of a large one) have
    // a vertex to land on.
    case Mesh::Plane: b.rectangle({0, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1, 1, fine); break;
    case Mesh::Ramp: build_ramp(b); break;
    case Mesh::Sphere:
      if (fine)
        build_sphere_rings(out, 16, 12);
      else if (detail == Detail::Coarse)
        build_sphere_rings(out, 8, 6);
      else
        build_sphere_rings(out, 6, 4);
      break;
    case Mesh::Quad: b.rectangle({0, 0, 0}, {0, 0, -1}, {0, 1, 0}, 1, 1, false); break;
    case Mesh::Count: break;
  }
  return out;
}

}  // namespace ks::render
