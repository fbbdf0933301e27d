/*
 * Builds a fixed 8 x 8 cell grid mesh and fills it from four corners. GridIndexBuffer::Create
 * writes the triangle pattern into a managed 16-bit index buffer. GridMesh::CreateGrid makes the
 * 81-vertex buffer and takes that index buffer over. FillFromQuad then spreads positions and
 * texture coordinates across the vertices, and does nothing until CreateGrid has set the columns,
 * rows and vertex count.
 */
#include "render/GridMesh.h"

namespace {

// These work on all five fields, texture coordinates included, so interpolation moves u and v
// along with the position.
DX_V::PT Add(const DX_V::PT& a, const DX_V::PT& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z, a.u + b.u, a.v + b.v};
}
DX_V::PT Sub(const DX_V::PT& a, const DX_V::PT& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z, a.u - b.u, a.v - b.v};
}
DX_V::PT Mul(const DX_V::PT& a, float s) { return {a.x * s, a.y * s, a.z * s, a.u * s, a.v * s}; }

}  // namespace

HRESULT GridIndexBuffer::Create() {
  if (buffer) buffer->Release();
  buffer = nullptr;
  // Two triangles per cell gives 2 x 8 x 8 = 128 triangles, or 384 indices in 768 bytes. The count
  // is set even when there is no device.
  triangleCount = 2 * kCells * kCells;
  if (!CurrentDevice) return E_FAIL;
  HRESULT hr = CurrentDevice->CreateIndexBuffer(triangleCount * 3 * sizeof(WORD),
                                                D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                                D3DPOOL_MANAGED, &buffer, nullptr);
  void* p = nullptr;
  if (buffer && SUCCEEDED(buffer->Lock(0, 0, &p, 0)) && p) {
    WORD* q = static_cast<WORD*>(p);
    for (UINT r = 0; r < kCells; ++r)
      for (UINT c = 0; c < kCells; ++c) {
        // Vertex rows are kCells + 1 = 9 wide. For r = 1 and c = 2, t = 11 and b = 20, which gives
        // the indices 11, 12, 20, 20, 12, 21.
        const WORD t = static_cast<WORD>((kCells + 1) * r + c);
        const WORD b = static_cast<WORD>((kCells + 1) * (r + 1) + c);
        *q++ = t;
        *q++ = t + 1;
        *q++ = b;
        *q++ = b;
        *q++ = t + 1;
        *q++ = b + 1;
      }
    buffer->Unlock();
  }
  return hr;
}

void GridMesh::TakeIndexBuffer(GridIndexBuffer& indices) {
  ReleaseIndexBuffer();
  indexBuffer = indices.buffer;
  triangleCount = indices.triangleCount;
  // Nulling the source hands over its one reference, so the GridIndexBuffer destructor does not
  // release the buffer now held here.
  indices.buffer = nullptr;
}

HRESULT GridMesh::CreateGrid() {
  columns = rows = GridIndexBuffer::kCells;
  HRESULT hr = CreateVertexBuffer((columns + 1) * (rows + 1), D3DUSAGE_WRITEONLY, D3DPOOL_MANAGED);
  primitiveType = D3DPT_TRIANGLELIST;
  GridIndexBuffer indices;
  HRESULT ih = indices.Create();
  TakeIndexBuffer(indices);
  // A vertex buffer failure is reported ahead of an index buffer failure.
  return FAILED(hr) ? hr : ih;
}

void GridMesh::FillFromQuad(const DX_V::PT& c0, const DX_V::PT& c1, const DX_V::PT& c2,
                            const DX_V::PT& c3) {
  if (columns <= 0 || rows <= 0) return;
  // The product is taken in 64 bits so that a large columns x rows cannot wrap below vertexCount.
  if (static_cast<uint64_t>(columns + 1) * static_cast<uint64_t>(rows + 1) > vertexCount) return;
  const float perRow = 1.0f / static_cast<float>(rows);
  const float perColumn = 1.0f / static_cast<float>(columns);
  // These are the per-row steps down the left edge (c0 to c2) and the right edge (c1 to c3). With
  // rows = 8 each step is an eighth of the edge, so row 4 lies halfway down.
  const DX_V::PT stepLeft = Mul(Sub(c2, c0), perRow);
  const DX_V::PT stepRight = Mul(Sub(c3, c1), perRow);
  DX_V::PT* v = Lock();
  if (!v) return;
  for (int j = 0; j <= rows; ++j) {
    const DX_V::PT left = Add(c0, Mul(stepLeft, static_cast<float>(j)));
    const DX_V::PT right = Add(c1, Mul(stepRight, static_cast<float>(j)));
    // Each row is split evenly between its ends and stored row-major: vertex (i, j) goes to j x
    // (columns + 1) + i.
    const DX_V::PT step = Mul(Sub(right, left), perColumn);
    for (int i = 0; i <= columns; ++i)
      v[j * (columns + 1) + i] = Add(left, Mul(step, static_cast<float>(i)));
  }
  Unlock();
}
