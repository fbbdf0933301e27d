/*
 * Loads textures and meshes through the current resource manager and assigns model frames to
 * instances.
 */
#include "objects/models/MeshInstanceLinks.h"

#include "document/DS_DocResManager.h"
#include "document/FirstImageTexture.h"
#include "objects/models/IndexedMeshFromD3DX.h"
#include "render/DS_Frame.h"
#include "render/Vertices.h"

void SetTextureFromLink(MeshInstance& instance, const DS_FileLink3& texture, const DS_FileLink3& mesh) {
  // The texture is set only when a manager exists. The mesh call is made regardless but returns
  // early without one.
  if (CurrentResourceManager) instance.SetTexture(FirstImageTexture(texture).Get());
  SetMeshFromLink(instance, mesh);
}

void SetMeshFromLink(MeshInstance& instance, const DS_FileLink3& mesh) {
  if (!CurrentResourceManager) return;
  // The mesh is requested with the position-normal-texture vertex size.
  IndexedMeshFromD3DX(instance, CurrentResourceManager->GetMesh(mesh, sizeof(DX_V::PNT)));
}

void BindRootsAndChildren(const std::list<DS_Frame*>& models, std::vector<MeshInstance>& list) {
  if (list.size() < 2) return;
  std::vector<DS_Frame*>& roots = list[0].modelFrames;
  std::vector<DS_Frame*>& children = list[1].modelFrames;
  roots.clear();
  children.clear();
  for (DS_Frame* root : models) {
    // Inserting at the front puts each later model's children before the earlier ones'.
    children.insert(children.begin(), root->children.begin(), root->children.end());
    roots.push_back(root);
  }
}
