// A grid of position and texture-coordinate vertices over a four-cornered area, drawn as
// an indexed triangle list (the fire effect's 8 x 8 cells).
#pragma once

#include "render/DS_IndexedMesh.h"

// The index buffer of an 8 x 8 cell grid of 9 x 9 vertices: cell (r, c) with top-left
// vertex t = 9r + c and bottom-left b = 9(r + 1) + c is t, t+1, b, b, t+1, b+1.
struct GridIndexBuffer {
  static constexpr UINT kCells = 8;
  GridIndexBuffer() = default;
  GridIndexBuffer(const GridIndexBuffer&) = delete;
  GridIndexBuffer& operator=(const GridIndexBuffer&) = delete;
  ~GridIndexBuffer() {
    if (buffer) buffer->Release();
  }
  HRESULT Create();

  IDirect3DIndexBuffer9* buffer = nullptr;
  UINT triangleCount = 0;
};

class GridMesh : public DS_IndexedMesh<DX_V::PT> {
 public:
  // Copies share the buffers and take the counts, columns and rows.
  GridMesh() = default;
  GridMesh(const GridMesh&) = default;
  GridMesh& operator=(const GridMesh&) = default;

  // An 8 x 8 grid: 81 vertices, and the grid index buffer with 128 triangles.
  HRESULT CreateGrid();
  // Takes the index buffer and its triangle count over (the old one released).
  void TakeIndexBuffer(GridIndexBuffer& indices);
  // Fills the (columns + 1) x (rows + 1) vertices by bilinear interpolation of every
  // component between c0 (first column, first row), c1 (last column, first row), c2
  // (first column, last row) and c3 (last column, last row).
  void FillFromQuad(const DX_V::PT& c0, const DX_V::PT& c1, const DX_V::PT& c2,
                    const DX_V::PT& c3);

  int columns = 0;
  int rows = 0;
};
