/*
 * Resolves texture and mesh links through CurrentResourceManager; without a manager nothing
 * changes.
 */
#include "objects/MeshInstanceLinks.h"

#include "document/DS_DocResManager.h"
#include "objects/IndexedMeshFromD3DX.h"
#include "render/Vertices.h"

void SetTextureFromLink(MeshInstance& instance, const DS_FileLink3& texture, const DS_FileLink3& mesh) {
  if (CurrentResourceManager) {
    const TextureSet& set = CurrentResourceManager->GetImageTextures(texture);
    // Only the first frame of an animated texture set is used.
    instance.SetTexture(set.HasFrames() ? set.frames.front().Get() : nullptr);
  }
  SetMeshFromLink(instance, mesh);
}

void SetMeshFromLink(MeshInstance& instance, const DS_FileLink3& mesh) {
  if (!CurrentResourceManager) return;
  // The mesh is requested with the DX_V::PNT vertex size.
  IndexedMeshFromD3DX(instance, CurrentResourceManager->GetMesh(mesh, sizeof(DX_V::PNT)));
}
