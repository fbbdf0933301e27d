// Vertex normals and bounding spheres of meshes.
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/d3dx9/d3dx9mesh.h"
#include "platform/d3dx9/d3dx9mesh_fvf.h"

namespace {

struct V3 {
  double x = 0, y = 0, z = 0;
};
V3 Sub(const V3& a, const V3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 Cross(const V3& a, const V3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(const V3& a, const V3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Length(const V3& a) { return std::sqrt(Dot(a, a)); }

// Values beyond the float range become infinities instead of undefined conversions.
float ToFloat(double d) {
  if (std::fabs(d) > 3.4028234663852886e38) return static_cast<float>(std::copysign(INFINITY, d));
  return static_cast<float>(d);
}

// The angle between two edges leaving a corner; 0 for a degenerate corner.
double CornerAngle(const V3& e1, const V3& e2) {
  const double l = Length(e1) * Length(e2);
  // The negated test also catches NaN lengths, so such corners weigh 0.
  if (!(l > 0)) return 0;
  // Rounding can push the cosine just past ±1, where acos would give NaN, hence the clamp.
  return std::acos(std::fmax(-1.0, std::fmin(1.0, Dot(e1, e2) / l)));
}

}  // namespace

// Copies the indices out, then sums each valid face's unit normal into its three vertices weighted
// by the corner angle, and writes every vertex's normalised sum into its normal slot.
HRESULT D3DXComputeNormals(ID3DXMesh* mesh, const DWORD*) {
  if (!mesh) return D3DERR_INVALIDCALL;
  const sw::d3dx::FvfLayout layout = sw::d3dx::LayoutOf(mesh->GetFVF());
  if (layout.normal == sw::d3dx::FvfLayout::kNone) return D3DERR_INVALIDCALL;
  const DWORD numVertices = mesh->GetNumVertices();
  const DWORD numFaces = mesh->GetNumFaces();
  const bool wide = mesh->GetOptions() & D3DXMESH_32BIT;

  void* indexData = nullptr;
  HRESULT hr = mesh->LockIndexBuffer(D3DLOCK_READONLY, &indexData);
  if (FAILED(hr) || !indexData) return FAILED(hr) ? hr : E_FAIL;
  // The indices are copied so the index buffer is unlocked before the vertex buffer is locked;
  // 3ull keeps 3 * numFaces from wrapping in 32 bits.
  std::vector<DWORD> idx(3ull * numFaces);
  for (size_t i = 0; i < idx.size(); ++i)
    idx[i] = wide ? static_cast<const DWORD*>(indexData)[i] : static_cast<const WORD*>(indexData)[i];
  mesh->UnlockIndexBuffer();

  void* vertexData = nullptr;
  // The vertex buffer is locked for writing because the normals go back into it.
  hr = mesh->LockVertexBuffer(0, &vertexData);
  if (FAILED(hr) || !vertexData) return FAILED(hr) ? hr : E_FAIL;
  BYTE* bytes = static_cast<BYTE*>(vertexData);
  auto position = [&](DWORD v) {
    float p[3];
    std::memcpy(p, bytes + size_t{v} * layout.stride, sizeof p);
    return V3{p[0], p[1], p[2]};
  };
  std::vector<V3> sums(numVertices);
  for (DWORD f = 0; f < numFaces; ++f) {
    const DWORD* t = &idx[3 * f];
    // Faces naming a vertex past the end are skipped and add to no vertex.
    if (t[0] >= numVertices || t[1] >= numVertices || t[2] >= numVertices) continue;
    const V3 p[3] = {position(t[0]), position(t[1]), position(t[2])};
    // Clockwise faces face the viewer in a left-handed space: n = (p1 - p0) x (p2 - p0).
    const V3 n = Cross(Sub(p[1], p[0]), Sub(p[2], p[0]));
    const double len = Length(n);
    // Zero-area faces, and faces whose cross product overflows or is NaN, add nothing.
    if (!(len > 0) || !std::isfinite(len)) continue;
    const V3 unit{n.x / len, n.y / len, n.z / len};
    for (int k = 0; k < 3; ++k) {
      // Example: for (0,0,0), (1,0,0), (0,1,0) the normal is (0,0,1); corner 0 adds it with weight
      // pi/2, the other two corners with pi/4 each.
      const double w = CornerAngle(Sub(p[(k + 1) % 3], p[k]), Sub(p[(k + 2) % 3], p[k]));
      V3& s = sums[t[k]];
      s = {s.x + unit.x * w, s.y + unit.y * w, s.z + unit.z * w};
    }
  }
  for (DWORD v = 0; v < numVertices; ++v) {
    const double len = Length(sums[v]);
    float n[3] = {0, 0, 0};
    // A vertex that no counted face touches gets a zero normal.
    if (len > 0 && std::isfinite(len))
      n[0] = static_cast<float>(sums[v].x / len), n[1] = static_cast<float>(sums[v].y / len),
      n[2] = static_cast<float>(sums[v].z / len);
    std::memcpy(bytes + size_t{v} * layout.stride + layout.normal, n, sizeof n);
  }
  mesh->UnlockVertexBuffer();
  return S_OK;
}

HRESULT D3DXComputeBoundingSphere(const D3DXVECTOR3* firstPosition, DWORD numVertices, DWORD stride,
                                  D3DXVECTOR3* center, FLOAT* radius) {
  // No vertices is allowed, giving centre (0,0,0) and radius 0; otherwise the stride must hold at
  // least one position.
  if (!center || !radius || (numVertices > 0 && (!firstPosition || stride < sizeof(float) * 3)))
    return D3DERR_INVALIDCALL;
  const BYTE* base = reinterpret_cast<const BYTE*>(firstPosition);
  auto at = [&](DWORD i) {
    float p[3];
    std::memcpy(p, base + size_t{i} * stride, sizeof p);
    return V3{p[0], p[1], p[2]};
  };
  V3 c;
  for (DWORD i = 0; i < numVertices; ++i) {
    const V3 p = at(i);
    c = {c.x + p.x, c.y + p.y, c.z + p.z};
  }
  if (numVertices > 0) c = {c.x / numVertices, c.y / numVertices, c.z / numVertices};
  double r2 = 0;
  for (DWORD i = 0; i < numVertices; ++i) {
    const V3 d = Sub(at(i), c);
    // Squared distances are compared, so only one square root is taken at the end.
    r2 = std::fmax(r2, Dot(d, d));
  }
  *center = D3DXVECTOR3(ToFloat(c.x), ToFloat(c.y), ToFloat(c.z));
  *radius = ToFloat(std::sqrt(r2));
  return S_OK;
}
