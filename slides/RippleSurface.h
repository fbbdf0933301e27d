// The water surface of the water-ring light: a height field of cells (height and vertical
// velocity) stepped by a neighbour-average wave rule with damping and disturbed by random
// drops, turned every frame into a lit, textured triangle-strip mesh. Each vertex's texture
// coordinates come from refracting the eye ray at the vertex into a sphere below the
// water, so a picture mapped on that sphere shows through the moving surface.
//
// The mesh lives in two default-pool buffers (a dynamic vertex buffer rewritten in place
// every frame and a 16-bit index buffer); the owner releases them before a device reset
// (ReleaseBuffers) and makes them again afterwards (CreateBuffers); the cells survive.
#pragma once

#include <span>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/d3dx9/d3dx9math.h"

// One vertex of the water mesh: position, normal, colour, texture coordinates.
struct RippleVertex {
  float x, y, z;
  float nx, ny, nz;
  D3DCOLOR colour;
  float u, v;
  static constexpr DWORD FVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;
};
static_assert(sizeof(RippleVertex) == 36 && RippleVertex::FVF == 0x152);

struct RippleCell {
  float height;
  float velocity;
};

// One step of the refraction table: for a cosine a = n . V of the eye ray against the
// normal, the refracted direction is p x (V + k x n); colour is the vertex colour (black
// with an alpha that falls from 253 at grazing angles to 0 straight on).
struct RefractionEntry {
  float k;
  float p;
  DWORD colour;
};

class RippleSurface {
 public:
  // Every vertex must fit a 16-bit index.
  static constexpr UINT kMaxCells = 65536;
  // Lookup indices run from -kRefractionSteps (entry 0's values) to kRefractionSteps - 1.
  static constexpr int kRefractionSteps = 256;

  RippleSurface();
  RippleSurface(const RippleSurface&) = delete;
  RippleSurface& operator=(const RippleSurface&) = delete;
  ~RippleSurface();

  // Points this surface at the process-wide refraction table, which is filled the first
  // time any surface asks for it and then kept, unchanged, until the process ends.
  void BuildRefractionTable();
  // The shared table's entry for lookup index i, -256..255 (below 0: entry 0); indices
  // outside that range are clamped to it. Fills the table when needed.
  static const RefractionEntry& RefractionAt(int i);

  // Grid size from the extent and the two factors (at most kMaxCells cells, both
  // dimensions even and at least 2), a fresh calm height field and fresh buffers.
  // Extents and factors that are not positive finite numbers leave the surface as it was
  // and answer E_INVALIDARG; otherwise the result is CreateBuffers'.
  HRESULT Resize(float width, float height, float rowFactor, float detail);
  // Creates whichever buffer is missing (the index buffer filled with the spiral strip);
  // answers the first failure. Without a device: D3DERR_INVALIDCALL.
  HRESULT CreateBuffers();
  // Lets go of both default-pool buffers (before a device reset).
  void ReleaseBuffers();

  // One drop at a random interior cell (rand() for the column, then for the row); a grid
  // with fewer than 3 columns or rows takes none and draws no random number.
  void AddRandomDrop();
  // Four simulation substeps, then every vertex rewritten for the eye position (in the
  // surface's space). Answers the vertex buffer lock's failure, D3DERR_INVALIDCALL
  // without a vertex buffer (the simulation still runs), else S_OK.
  HRESULT Step(const D3DXVECTOR3& eye);
  // One simulation substep (Step runs four).
  void Substep();
  // The vertex pass of Step alone.
  HRESULT UpdateVertices(const D3DXVECTOR3& eye);
  // Draws the mesh as one indexed triangle strip on CurrentDevice; render states,
  // textures and transforms are the caller's. Answers the first failure; a surface
  // without buffers draws nothing and answers D3DERR_INVALIDCALL.
  HRESULT Draw();

  UINT GetColumns() const { return columns; }
  UINT GetRows() const { return rows; }
  UINT GetCellCount() const { return cellCount; }
  UINT GetVertexCount() const { return vertexCount; }
  UINT GetIndexCount() const { return indexCount; }
  float GetMeanLevel() const { return meanLevel; }
  // Row-major cells, index = row x columns + column; empty before the first Resize.
  std::span<RippleCell> Cells() { return cells; }
  std::span<const RippleCell> Cells() const { return cells; }
  IDirect3DVertexBuffer9* GetVertexBuffer() const { return vertexBuffer; }
  IDirect3DIndexBuffer9* GetIndexBuffer() const { return indexBuffer; }
  const RefractionEntry* GetRefractionTable() const { return refractionTable; }

  // Extent of the mesh in world units (x and z) and its reciprocal.
  float surfaceWidth = 0.0f, surfaceHeight = 0.0f;
  float invWidth = 1.0f, invHeight = 1.0f;

  // Settings the owner may change at any time.
  float velocityScale = 1.0f;    // height += velocity x velocityScale
  float dropStrength = 0.5f;     // depth of a drop
  float damping = 0.99f;         // velocity kept per substep
  float refractionDepth = 0.2f;  // scale of the refracted offset

 private:
  bool HasGrid() const { return !cells.empty() && cells.size() == size_t{columns} * rows; }
  HRESULT FillIndexBuffer();

  float meanLevel = 0.0f;
  UINT indexCount = 0;
  UINT vertexCount = 0;
  std::vector<RippleCell> cells;
  const RefractionEntry* refractionTable = nullptr;
  UINT columns = 4, rows = 4;
  UINT cellCount = 16;
  IDirect3DIndexBuffer9* indexBuffer = nullptr;
  IDirect3DVertexBuffer9* vertexBuffer = nullptr;
};
