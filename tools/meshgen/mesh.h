// A triangle mesh with one texture coordinate pair per vertex, written as a text .x file.
// Faces wind clockwise seen from their front (the usual .x convention).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace meshgen {

struct Vertex {
  float x, y, z, u, v;
};

struct Mesh {
  std::vector<Vertex> vertices;
  std::vector<std::array<uint32_t, 3>> faces;

  uint32_t Add(const Vertex& v) {
    vertices.push_back(v);
    return static_cast<uint32_t>(vertices.size() - 1);
  }
  void Face(uint32_t a, uint32_t b, uint32_t c) { faces.push_back({a, b, c}); }
  // Both windings of one triangle, for sheets seen from either side.
  void TwoSided(uint32_t a, uint32_t b, uint32_t c) {
    Face(a, b, c);
    Face(a, c, b);
  }
};

// The .x text: a Frame named `frameName` holding the Mesh with per-face normals averaged to
// the vertices and the texture coordinates.
std::string WriteX(const Mesh& mesh, const std::string& frameName);

}  // namespace meshgen
