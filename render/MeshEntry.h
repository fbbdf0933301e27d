// One loaded mesh: our own managed copies of its vertex and index buffers, its counts and
// its bounding sphere. Copies share the buffers.
#pragma once

#include <cstdint>

#include "platform/d3d9/d3d9.h"
#include "platform/win32/com.h"

struct MeshEntry {
  ComPtr<IDirect3DVertexBuffer9> vertexBuffer;
  ComPtr<IDirect3DIndexBuffer9> indexBuffer;  // 16-bit indices, three per face
  std::uint32_t vertexCount = 0;
  std::uint32_t faceCount = 0;
  float radius = 0.0f;
  float centre[3] = {0.0f, 0.0f, 0.0f};

  MeshEntry() = default;
  MeshEntry(const MeshEntry&) = default;
  MeshEntry& operator=(const MeshEntry&) = default;
  // The index buffer goes first, then the vertex buffer.
  ~MeshEntry() {
    indexBuffer.Reset();
    vertexBuffer.Reset();
  }
};
