#include "slides/RippleSurface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/win32/com.h"
#include "platform/win32/crt.h"
#include "render/CurrentDevice.h"

namespace {

constexpr int kSteps = RippleSurface::kRefractionSteps;
// The surface's rows never exceed this, so that at least two columns remain.
constexpr UINT kMaxRows = RippleSurface::kMaxCells / 2;
// The sphere the refracted rays hit: radius 35 about the origin, the surface 20 above it.
constexpr float kSphereRadiusSq = 1225.0f;
constexpr float kSurfaceAboveCentre = 20.0f;

// The refraction table with kSteps copies of entry 0 in front of it, so that lookups of
// surfaces facing away from the eye (negative cosines) read entry 0. Filled once for the
// whole process; it lives in static storage and is never freed.
struct RefractionTableStore {
  RefractionEntry entries[2 * kSteps];

  RefractionTableStore() {
    for (int i = 0; i < kSteps; ++i) {
      const float a = static_cast<float>(i) / 256.0f;
      const float sI = std::sin(std::acos(a));
      const float sT = sI / 1.333f;
      const float cT = std::cos(std::asin(sT));
      RefractionEntry& e = entries[kSteps + i];
      e.k = (sI / sT) * cT - a;
      e.p = -sT / sI;
      const uint32_t q = static_cast<uint32_t>(255 - i);
      e.colour = ((q * q * q) & 0xFFFF0000u) << 8;
    }
    std::fill(entries, entries + kSteps, entries[kSteps]);
  }
};

// Entry 0 of the shared table (the copies of it lie before).
const RefractionEntry* SharedTable() {
  static const RefractionTableStore store;
  return store.entries + kSteps;
}

// The lookup index for a cosine: the nearest integer to 255 x cosine, kept inside the
// table; a cosine that is not a number reads entry 0.
int RefractionIndex(float cosine) {
  const float f = 255.0f * cosine;
  if (!(f >= static_cast<float>(-kSteps))) return -kSteps;
  if (f > static_cast<float>(kSteps - 1)) return kSteps - 1;
  return static_cast<int>(std::lrint(f));
}

// The strip that spirals inward over a columns x rows grid: each turn pairs the vertices
// of one ring with those of the next ring inside, top band left to right, right band
// downwards, bottom band right to left, left band upwards. Writes at most count indices;
// an index outside the grid becomes 0, and whatever the rings leave unwritten is 0.
void WriteSpiralStrip(WORD* out, UINT count, UINT columns, UINT rows) {
  const int64_t cols = columns;
  const int64_t vertices = int64_t{columns} * rows;
  UINT written = 0;
  auto put = [&](int64_t r, int64_t c) {
    if (written == count) return;
    const int64_t v = r * cols + c;
    out[written++] = (v < 0 || v >= vertices) ? WORD{0} : static_cast<WORD>(v);
  };
  int64_t t = 0, l = 0, w = columns, h = rows;
  while (written < count && w > 0 && h > 0) {
    for (int64_t c = l; c <= l + w - 1; ++c) put(t, c), put(t + 1, c);
    if (h > 1)
      for (int64_t r = t + 1; r <= t + h - 1; ++r) put(r, l + w - 1), put(r, l + w - 2);
    if (w > 1)
      for (int64_t c = l + w - 2; c >= l; --c) put(t + h - 1, c), put(t + h - 2, c);
    if (h > 2)
      for (int64_t r = t + h - 2; r >= t + 1; --r) put(r, l), put(r, l + 1);
    ++t, ++l, w -= 2, h -= 2;
  }
  std::fill(out + written, out + count, WORD{0});
}

bool PositiveFinite(float v) { return std::isfinite(v) && v > 0.0f; }

}  // namespace

RippleSurface::RippleSurface() = default;

RippleSurface::~RippleSurface() { ReleaseBuffers(); }

void RippleSurface::BuildRefractionTable() {
  if (!refractionTable) refractionTable = SharedTable();
}

const RefractionEntry& RippleSurface::RefractionAt(int i) {
  return SharedTable()[std::clamp(i, -kSteps, kSteps - 1)];
}

HRESULT RippleSurface::Resize(float width, float height, float rowFactor, float detail) {
  if (!PositiveFinite(width) || !PositiveFinite(height) || !PositiveFinite(rowFactor) ||
      !PositiveFinite(detail))
    return E_INVALIDARG;

  // Columns: 128 per unit of detail, even. More than kMaxCells columns could never be
  // kept, so the count stops there instead of wrapping around.
  const float nf = std::trunc(detail * 128.0f);
  const UINT n = nf >= static_cast<float>(kMaxCells) ? kMaxCells : static_cast<UINT>(nf);
  UINT newColumns = n & ~1u;
  // Rows follow the extent's proportions (from the column count before rounding).
  const float rf = std::trunc(static_cast<float>(n) * (height / width) * rowFactor);
  UINT newRows = rf < static_cast<float>(kMaxRows) ? static_cast<UINT>(rf) : kMaxRows;
  newRows &= ~1u;
  // A grid needs at least one quad.
  newColumns = std::max(newColumns, 2u);
  newRows = std::max(newRows, 2u);
  // Too many cells: the rows stay, the columns shrink.
  if (uint64_t{newColumns} * newRows > kMaxCells) newColumns = (kMaxCells / newRows) & ~1u;

  columns = newColumns;
  rows = newRows;
  cellCount = columns * rows;
  surfaceWidth = width;
  surfaceHeight = height;
  invWidth = 1.0f / width;
  invHeight = 1.0f / height;
  vertexCount = cellCount;
  indexCount = 2 * cellCount;

  cells.assign(cellCount, RippleCell{0.0f, 0.0f});
  ReleaseBuffers();
  return CreateBuffers();
}

HRESULT RippleSurface::CreateBuffers() {
  IDirect3DDevice9* device = CurrentDevice;
  if (!device || !HasGrid()) return D3DERR_INVALIDCALL;
  HRESULT result = S_OK;
  if (!indexBuffer) {
    HRESULT hr = device->CreateIndexBuffer(2 * indexCount, 0, D3DFMT_INDEX16, D3DPOOL_DEFAULT,
                                           &indexBuffer, nullptr);
    if (FAILED(hr)) {
      indexBuffer = nullptr;
      result = hr;
    } else {
      result = FillIndexBuffer();
    }
  }
  if (!vertexBuffer) {
    HRESULT hr = device->CreateVertexBuffer(sizeof(RippleVertex) * vertexCount, D3DUSAGE_DYNAMIC,
                                            RippleVertex::FVF, D3DPOOL_DEFAULT, &vertexBuffer,
                                            nullptr);
    if (FAILED(hr)) {
      vertexBuffer = nullptr;
      if (SUCCEEDED(result)) result = hr;
    }
  }
  return result;
}

HRESULT RippleSurface::FillIndexBuffer() {
  void* data = nullptr;
  HRESULT hr = indexBuffer->Lock(0, 0, &data, 0);
  if (FAILED(hr)) return hr;
  if (data) WriteSpiralStrip(static_cast<WORD*>(data), indexCount, columns, rows);
  indexBuffer->Unlock();
  return S_OK;
}

void RippleSurface::ReleaseBuffers() {
  SafeRelease(indexBuffer);
  SafeRelease(vertexBuffer);
}

void RippleSurface::AddRandomDrop() {
  if (!HasGrid() || columns < 3 || rows < 3) return;
  const UINT c = static_cast<UINT>(rand()) % (columns - 2) + 1;
  const UINT r = static_cast<UINT>(rand()) % (rows - 2) + 1;
  const float s = dropStrength;
  auto at = [&](UINT row, UINT column) -> float& { return cells[row * columns + column].velocity; };
  at(r, c) -= 0.25f * s;
  at(r, c - 1) -= 0.125f * s;
  at(r, c + 1) -= 0.125f * s;
  at(r - 1, c) -= 0.125f * s;
  at(r + 1, c) -= 0.125f * s;
  at(r - 1, c - 1) -= 0.0625f * s;
  at(r - 1, c + 1) -= 0.0625f * s;
  at(r + 1, c - 1) -= 0.0625f * s;
  at(r + 1, c + 1) -= 0.0625f * s;
}

HRESULT RippleSurface::Step(const D3DXVECTOR3& eye) {
  for (int i = 0; i < 4; ++i) Substep();
  return UpdateVertices(eye);
}

void RippleSurface::Substep() {
  if (!HasGrid()) return;
  constexpr float kDiagonal = 1.0f / 12.0f;
  constexpr float kEdge = 1.0f / 6.0f;
  meanLevel = 0.0f;
  // Heights do not change in this pass, except that border cells are zeroed as they are
  // visited: a cell's average sees the zeroed border above and to its left and last
  // substep's border below and to its right.
  for (UINT r = 0; r < rows; ++r) {
    RippleCell* row = &cells[size_t{r} * columns];
    for (UINT c = 0; c < columns; ++c) {
      RippleCell& cell = row[c];
      float average = 0.0f;
      if (r == 0 || r == rows - 1 || c == 0 || c == columns - 1) {
        cell.height = 0.0f;
        cell.velocity = 0.0f;
      } else {
        const RippleCell* up = row - columns + c;
        const RippleCell* down = row + columns + c;
        average = (up[-1].height + up[1].height + down[-1].height + down[1].height) * kDiagonal +
                  (up[0].height + down[0].height + row[c - 1].height + row[c + 1].height) * kEdge;
      }
      cell.velocity = (average - cell.height) * 0.25f + cell.velocity * damping;
      meanLevel += cell.velocity + cell.height;
    }
  }
  meanLevel = meanLevel / static_cast<float>(vertexCount);
  for (RippleCell& cell : cells) cell.height = cell.height + cell.velocity * velocityScale - meanLevel;
}

HRESULT RippleSurface::UpdateVertices(const D3DXVECTOR3& eye) {
  if (!vertexBuffer) return D3DERR_INVALIDCALL;
  if (!HasGrid()) return S_OK;
  BuildRefractionTable();
  void* data = nullptr;
  HRESULT hr = vertexBuffer->Lock(0, sizeof(RippleVertex) * vertexCount, &data, 0);
  if (FAILED(hr)) return hr;
  if (!data) {
    vertexBuffer->Unlock();
    return S_OK;
  }
  RippleVertex* out = static_cast<RippleVertex*>(data);

  const float dx = surfaceWidth / static_cast<float>(columns - 1);
  const float dz = surfaceHeight / static_cast<float>(rows - 1);
  const float uvScale = 1.0f - refractionDepth * 0.05f;
  auto h = [&](UINT r, UINT c) { return cells[size_t{r} * columns + c].height; };
  float z = -0.5f * surfaceHeight;
  for (UINT row = 0; row < rows; ++row) {
    const UINT u = row == 0 ? rows - 1 : row - 1;
    const UINT d = row + 1 == rows ? 0 : row + 1;
    float x = -0.5f * surfaceWidth;
    for (UINT column = 0; column < columns; ++column) {
      const UINT l = column == 0 ? columns - 1 : column - 1;
      const UINT r = column + 1 == columns ? 0 : column + 1;
      const float height = h(row, column);

      const float tx = (h(u, l) + h(row, l) + h(d, l)) - (h(u, r) + h(row, r) + h(d, r));
      const float tz = (h(u, l) + h(u, column) + h(u, r)) - (h(d, l) + h(d, column) + h(d, r));
      D3DXVECTOR3 n(tx, 1.0f, tz);
      D3DXVec3Normalize(&n, &n);

      const D3DXVECTOR3 position(x, height, z);
      D3DXVECTOR3 view = eye - position;
      D3DXVec3Normalize(&view, &view);

      const RefractionEntry& e = refractionTable[RefractionIndex(D3DXVec3Dot(&n, &view))];
      const D3DXVECTOR3 refracted = (view + n * e.k) * e.p;

      // Where the refracted ray leaves the sphere below (a ray that passes it by takes
      // its point nearest to the centre).
      const D3DXVECTOR3 origin(x, height - kSurfaceAboveCentre, z);
      const float b = 2.0f * D3DXVec3Dot(&refracted, &origin);
      const float q = D3DXVec3LengthSq(&origin) - kSphereRadiusSq;
      const float discriminant = std::max(b * b - 4.0f * q, 0.0f);
      const float s = (std::sqrt(discriminant) - b) * 0.5f * refractionDepth;

      RippleVertex& v = out[size_t{row} * columns + column];
      v.x = x;
      v.y = height;
      v.z = z;
      v.nx = n.x;
      v.ny = n.y;
      v.nz = n.z;
      v.colour = e.colour;
      v.u = uvScale * ((refracted.x * s + x) * invWidth) + 0.5f;
      v.v = uvScale * ((refracted.z * s + z) * invHeight) + 0.5f;
      x += dx;
    }
    z += dz;
  }
  vertexBuffer->Unlock();
  return S_OK;
}

HRESULT RippleSurface::Draw() {
  IDirect3DDevice9* device = CurrentDevice;
  if (!device || !vertexBuffer || !indexBuffer || indexCount < 3) return D3DERR_INVALIDCALL;
  HRESULT hr = device->SetFVF(RippleVertex::FVF);
  if (SUCCEEDED(hr)) hr = device->SetStreamSource(0, vertexBuffer, 0, sizeof(RippleVertex));
  if (SUCCEEDED(hr)) hr = device->SetIndices(indexBuffer);
  if (SUCCEEDED(hr))
    hr = device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 0, vertexCount, 0, indexCount - 2);
  return hr;
}
