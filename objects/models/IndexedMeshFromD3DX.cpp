/*
 * Copies a loaded mesh entry's buffers, counts and bounding sphere into a textured indexed mesh.
 */
#include "objects/models/IndexedMeshFromD3DX.h"

namespace {

template <class Buffer>
void Share(Buffer*& slot, Buffer* buffer) {
  // AddRef comes before Release, so passing the buffer already held does not free it.
  if (buffer) buffer->AddRef();
  if (slot) slot->Release();
  slot = buffer;
}

}  // namespace

void IndexedMeshFromD3DX(TexturedIndexedMesh& mesh, const MeshEntry& entry) {
  // Both locks are released before their buffers are replaced.
  mesh.Unlock();
  mesh.UnlockIndices();
  Share(mesh.vertexBuffer, entry.vertexBuffer.Get());
  Share(mesh.indexBuffer, entry.indexBuffer.Get());
  // The counts are zero unless both buffers are present.
  const bool whole = mesh.vertexBuffer && mesh.indexBuffer;
  mesh.vertexCount = whole ? entry.vertexCount : 0;
  mesh.triangleCount = whole ? entry.faceCount : 0;
  mesh.primitiveType = D3DPT_TRIANGLELIST;
  mesh.bounds[0] = entry.radius;
  mesh.bounds[1] = entry.centre[0];
  mesh.bounds[2] = entry.centre[1];
  mesh.bounds[3] = entry.centre[2];
}
