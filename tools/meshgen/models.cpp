#include "tools/meshgen/models.h"

#include <cmath>
#include <utility>

namespace meshgen {
namespace {

constexpr float kPi = 3.14159265f;

struct P3 {
  float x, y, z;
};

// Adds face (a, b, c) wound so that its front looks away from `inside`.
void OutwardFace(Mesh& m, uint32_t a, uint32_t b, uint32_t c, P3 inside) {
  const Vertex &A = m.vertices[a], &B = m.vertices[b], &C = m.vertices[c];
  const float ux = B.x - A.x, uy = B.y - A.y, uz = B.z - A.z;
  const float vx = C.x - A.x, vy = C.y - A.y, vz = C.z - A.z;
  const float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
  const float cx = (A.x + B.x + C.x) / 3 - inside.x, cy = (A.y + B.y + C.y) / 3 - inside.y,
              cz = (A.z + B.z + C.z) / 3 - inside.z;
  if (nx * cx + ny * cy + nz * cz >= 0)
    m.Face(a, b, c);
  else
    m.Face(a, c, b);
}

// A tube of `sides` sides from p to q, radius r0 at p and r1 at q, closed at both ends.
void Tube(Mesh& m, P3 p, P3 q, float r0, float r1, int sides, float u, float v) {
  const P3 d{q.x - p.x, q.y - p.y, q.z - p.z};
  const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  const P3 a{d.x / len, d.y / len, d.z / len};
  // Two directions across the tube.
  P3 s = std::fabs(a.x) < 0.9f ? P3{0, -a.z, a.y} : P3{-a.z, 0, a.x};
  const float sl = std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
  s = {s.x / sl, s.y / sl, s.z / sl};
  const P3 t{a.y * s.z - a.z * s.y, a.z * s.x - a.x * s.z, a.x * s.y - a.y * s.x};
  const uint32_t base = static_cast<uint32_t>(m.vertices.size());
  for (int end = 0; end < 2; ++end) {
    const P3 c = end ? q : p;
    const float r = end ? r1 : r0;
    for (int i = 0; i < sides; ++i) {
      const float ang = 2 * kPi * i / sides;
      const float cs = std::cos(ang) * r, sn = std::sin(ang) * r;
      m.Add({c.x + s.x * cs + t.x * sn, c.y + s.y * cs + t.y * sn, c.z + s.z * cs + t.z * sn, u, v});
    }
  }
  const P3 mid{(p.x + q.x) / 2, (p.y + q.y) / 2, (p.z + q.z) / 2};
  for (int i = 0; i < sides; ++i) {
    const uint32_t a0 = base + i, a1 = base + (i + 1) % sides, b0 = a0 + sides, b1 = a1 + sides;
    // Each side quad faces away from the axis point level with it.
    const float k = 0.5f;
    const P3 axis{p.x + d.x * k, p.y + d.y * k, p.z + d.z * k};
    OutwardFace(m, a0, a1, b0, axis);
    OutwardFace(m, a1, b1, b0, axis);
  }
  for (int i = 1; i + 1 < sides; ++i) {
    OutwardFace(m, base, base + i, base + i + 1, mid);
    OutwardFace(m, base + sides, base + sides + i, base + sides + i + 1, mid);
  }
}

}  // namespace

Mesh ButterflyBody() {
  // Rings along the body: (z, radius); the head at +z, a waist behind it, the thorax,
  // then the long tapering abdomen.
  const std::pair<float, float> profile[] = {
      {28, 0.05f}, {27, 1.8f},  {25.5f, 3.0f}, {23.5f, 3.2f}, {21.5f, 2.6f}, {20, 3.3f},
      {17, 4.2f},  {13, 4.4f},  {9, 3.8f},     {7, 2.8f},     {5, 3.2f},     {0, 3.4f},
      {-8, 3.1f},  {-16, 2.6f}, {-24, 1.8f},   {-30, 0.9f},   {-32, 0.05f}};
  const int sides = 12;
  Mesh m;
  const int rings = static_cast<int>(std::size(profile));
  for (int k = 0; k < rings; ++k)
    for (int j = 0; j <= sides; ++j) {
      const float a = 2 * kPi * j / sides;
      const auto [z, r] = profile[k];
      // Slightly deeper than wide.
      m.Add({r * std::cos(a), r * 1.1f * std::sin(a), z, static_cast<float>(j) / sides, (28 - z) / 60});
    }
  for (int k = 0; k + 1 < rings; ++k)
    for (int j = 0; j < sides; ++j) {
      const uint32_t p00 = k * (sides + 1) + j, p01 = p00 + 1, p10 = p00 + sides + 1, p11 = p10 + 1;
      const P3 axis{0, 0, (profile[k].first + profile[k + 1].first) / 2};
      OutwardFace(m, p00, p01, p10, axis);
      OutwardFace(m, p01, p11, p10, axis);
    }
  // Antennae: thin rods from the head forwards, up (-y) and outwards, with small clubs.
  for (float side : {-1.0f, 1.0f}) {
    const P3 root{side * 1.0f, -2.0f, 26.0f}, tip{side * 7.0f, -10.0f, 40.0f};
    Tube(m, root, tip, 0.35f, 0.3f, 4, 0.5f, 0.02f);
    Tube(m, tip, {tip.x + side * 0.6f, tip.y - 0.8f, tip.z + 1.6f}, 0.7f, 0.5f, 4, 0.5f, 0.02f);
  }
  return m;
}

Mesh ButterflyWing() {
  // The outline of the fore and hind wing in the x-z plane, root near the body's side.
  const float outline[][2] = {{1, 6},    {8, 18},   {22, 26},  {38, 30},  {50, 28},  {56, 22},
                              {54, 12},  {46, 4},   {34, -1},  {38, -8},  {40, -18}, {34, -28},
                              {24, -34}, {14, -32}, {6, -22},  {2, -10},  {1, -2}};
  const int n = static_cast<int>(std::size(outline));
  auto uv = [](float x, float z) { return std::pair<float, float>{x / 56, (30 - z) / 64}; };
  Mesh m;
  // A fan from a point near the root, with a middle ring so the sheet has some inner
  // vertices.
  const float cx = 12, cz = 0;
  const auto [cu, cv] = uv(cx, cz);
  const uint32_t centre = m.Add({cx, 0, cz, cu, cv});
  for (int ring = 1; ring <= 2; ++ring)
    for (int i = 0; i < n; ++i) {
      const float k = ring == 1 ? 0.5f : 1.0f;
      const float x = cx + (outline[i][0] - cx) * k, z = cz + (outline[i][1] - cz) * k;
      const auto [u, v] = uv(x, z);
      m.Add({x, 0, z, u, v});
    }
  const P3 below{cx, 10, cz};  // fronts face up (-y)
  for (int i = 0; i < n; ++i) {
    const uint32_t a = 1 + i, b = 1 + (i + 1) % n, a2 = a + n, b2 = b + n;
    OutwardFace(m, centre, a, b, below);
    OutwardFace(m, a, a2, b2, below);
    OutwardFace(m, a, b2, b, below);
  }
  return m;
}

Mesh Clock() {
  const float radius = 50, half = 3;
  const int segments = 48, rings = 4;
  auto uv = [&](float x, float z) { return std::pair<float, float>{0.5f + x / (2 * radius), 0.5f - z / (2 * radius)}; };
  Mesh m;
  const P3 inside{0, 0, 0};
  // Face (-y) and back (+y): a centre and rings; both carry the dial's picture the same
  // way round, so the clock reads the same from either side.
  for (float y : {-half, half}) {
    const uint32_t centre = m.Add({0, y, 0, 0.5f, 0.5f});
    for (int r = 1; r <= rings; ++r)
      for (int j = 0; j < segments; ++j) {
        const float a = 2 * kPi * j / segments, rr = radius * r / rings;
        const float x = rr * std::sin(a), z = rr * std::cos(a);
        const auto [u, v] = uv(x, z);
        m.Add({x, y, z, u, v});
      }
    auto at = [&](int r, int j) { return centre + 1 + (r - 1) * segments + (j % segments); };
    for (int j = 0; j < segments; ++j) {
      OutwardFace(m, centre, at(1, j), at(1, j + 1), inside);
      for (int r = 1; r < rings; ++r) {
        OutwardFace(m, at(r, j), at(r + 1, j), at(r + 1, j + 1), inside);
        OutwardFace(m, at(r, j), at(r + 1, j + 1), at(r, j + 1), inside);
      }
    }
  }
  // The case's edge.
  const uint32_t edge = static_cast<uint32_t>(m.vertices.size());
  for (int j = 0; j < segments; ++j)
    for (float y : {-half, half}) {
      const float a = 2 * kPi * j / segments;
      const float x = radius * std::sin(a), z = radius * std::cos(a);
      const auto [u, v] = uv(x * 0.97f, z * 0.97f);
      m.Add({x, y, z, u, v});
    }
  for (int j = 0; j < segments; ++j) {
    const uint32_t f0 = edge + 2 * j, b0 = f0 + 1, f1 = edge + 2 * ((j + 1) % segments), b1 = f1 + 1;
    OutwardFace(m, f0, f1, b0, inside);
    OutwardFace(m, f1, b1, b0, inside);
  }
  return m;
}

Mesh Leaf() {
  Mesh m;
  // three columns of vertices, the middle one raised a little towards the viewer
  uint32_t v[3][2];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j) {
      const float x = static_cast<float>(i - 1), y = j == 0 ? 1.0f : -1.0f;
      v[i][j] = m.Add({x, y, i == 1 ? -0.15f : 0.0f, i * 0.5f, j == 0 ? 0.0f : 1.0f});
    }
  for (int i = 0; i < 2; ++i) {
    m.TwoSided(v[i][0], v[i + 1][0], v[i][1]);
    m.TwoSided(v[i][1], v[i + 1][0], v[i + 1][1]);
  }
  return m;
}

}  // namespace meshgen
