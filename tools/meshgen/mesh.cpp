/*
 * Turns a Mesh into .x text: vertex normals are first summed from every face, then the frame, an
 * identity transform, the positions, triangle index lists, the normals and the texture coordinates
 * are appended to one string in that order. The normal list has one entry per vertex and repeats
 * the face index lists, so normals and vertices share indices.
 */
#include "tools/meshgen/mesh.h"

#include <cmath>
#include <cstdio>

namespace meshgen {
namespace {

// Prints five decimals; a value that would print as zero is forced to exactly 0, so -3e-6 becomes
// 0.00000.
std::string Num(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.5f", std::fabs(v) < 5e-6f ? 0.0f : v);  // no "-0.00000"
  return buf;
}

}  // namespace

std::string WriteX(const Mesh& m, const std::string& frameName) {
  // Vertex normals: the sum of the adjacent faces' (area-weighted) normals.
  std::vector<std::array<float, 3>> normals(m.vertices.size(), {0, 0, 0});
  for (const auto& f : m.faces) {
    const Vertex &a = m.vertices[f[0]], &b = m.vertices[f[1]], &c = m.vertices[f[2]];
    const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const float vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    // Cross product of two edges, left unnormalised: its length is twice the face's area.
    const float n[3] = {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
    for (uint32_t i : f)
      for (int k = 0; k < 3; ++k) normals[i][k] += n[k];
  }
  std::string out = "xof 0303txt 0032\n\nFrame " + frameName + " {\n";
  out += " FrameTransformMatrix {\n  1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0;;\n }\n";
  out += " Mesh {\n  " + std::to_string(m.vertices.size()) + ";\n";
  for (size_t i = 0; i < m.vertices.size(); ++i) {
    const Vertex& v = m.vertices[i];
    // Commas separate entries and the last one ends with a semicolon instead.
    out += "  " + Num(v.x) + ";" + Num(v.y) + ";" + Num(v.z) + ";" + (i + 1 < m.vertices.size() ? "," : ";") + "\n";
  }
  out += "  " + std::to_string(m.faces.size()) + ";\n";
  for (size_t i = 0; i < m.faces.size(); ++i) {
    const auto& f = m.faces[i];
    out += "  3;" + std::to_string(f[0]) + "," + std::to_string(f[1]) + "," + std::to_string(f[2]) + ";" +
           (i + 1 < m.faces.size() ? "," : ";") + "\n";
  }
  out += "  MeshNormals {\n   " + std::to_string(normals.size()) + ";\n";
  for (size_t i = 0; i < normals.size(); ++i) {
    auto n = normals[i];
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // A zero sum stays (0,0,0) instead of dividing by zero; that happens for a vertex in no face
    // and for faces added by TwoSided, whose two windings cancel exactly.
    if (len > 0)
      for (float& c : n) c /= len;
    out += "   " + Num(n[0]) + ";" + Num(n[1]) + ";" + Num(n[2]) + ";" + (i + 1 < normals.size() ? "," : ";") + "\n";
  }
  out += "   " + std::to_string(m.faces.size()) + ";\n";
  for (size_t i = 0; i < m.faces.size(); ++i) {
    const auto& f = m.faces[i];
    out += "   3;" + std::to_string(f[0]) + "," + std::to_string(f[1]) + "," + std::to_string(f[2]) + ";" +
           (i + 1 < m.faces.size() ? "," : ";") + "\n";
  }
  out += "  }\n  MeshTextureCoords {\n   " + std::to_string(m.vertices.size()) + ";\n";
  for (size_t i = 0; i < m.vertices.size(); ++i)
    out += "   " + Num(m.vertices[i].u) + ";" + Num(m.vertices[i].v) + ";" + (i + 1 < m.vertices.size() ? "," : ";") + "\n";
  out += "  }\n }\n}\n";
  return out;
}

}  // namespace meshgen
