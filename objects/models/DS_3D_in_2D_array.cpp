/*
 * Builds the leaves once. The constructor loads the leaf mesh and texture into leafFrame, then
 * creates one child frame per counted leaf, each pointing at the copy's shared drift settings.
 * Each Update publishes the time through LeafAnimationTime before the leaf controllers run. It
 * also resets leafFrame's world to its base, which each leaf's world is built on.
 */
#include "objects/models/DS_3D_in_2D_array.h"

#include <algorithm>

#include "document/TextureCache.h"
#include "objects/models/DS_LeafFallAnim.h"
#include "objects/models/IndexedMeshFromD3DX.h"
#include "slides/DS_2D_Light.h"

DS_3D_in_2D_array::DS_3D_in_2D_array(DS_3D_in_2D_array_Constructor* c) : DS_ABObj(c), copy(c) {
  LoadMesh();
  SyncInstances();
}

DS_3D_in_2D_array::~DS_3D_in_2D_array() {
  DeleteFrameList(leafFrame.children.data(), leafFrame.children.data() + leafFrame.children.size());
  leafFrame.children.clear();
}

void DS_3D_in_2D_array::LoadMesh() {
  // Without the copy or a current texture cache, the leaf frame stays without texture and mesh.
  if (!copy || !CurrentTextureCache) return;
  TextureInfo info = CurrentTextureCache->ResolveImageLink(copy->texture);
  leafFrame.SetTexture(info.texture.Get());
  IndexedMeshFromD3DX(leafFrame, CurrentTextureCache->GetMesh(copy->mesh, sizeof(DX_V::PNT)));
}

void DS_3D_in_2D_array::SyncInstances() {
  if (!copy) return;
  const std::size_t wanted = std::min(copy->count.Get(), kMaxLeaves);
  std::vector<DS_Frame*>& leaves = leafFrame.children;
  while (leaves.size() < wanted) {
    auto* leaf = new DS_Frame;
    std::copy(std::begin(leafFrame.bounds), std::end(leafFrame.bounds), leaf->bounds);
    leaves.push_back(leaf);
    leaf->SetController(new DS_LeafFallAnim(&copy->drift));
    D3DXMatrixTranslation(&leaf->base, -leaf->bounds[1], -leaf->bounds[2], -leaf->bounds[3]);
  }
  while (leaves.size() > wanted) {
    // Surplus leaves go from the front: going from 5 down to 3 removes the first two leaves
    // created.
    DeleteFrameList(leaves.data(), leaves.data() + 1);
    leaves.erase(leaves.begin());
  }
}

void DS_3D_in_2D_array::Render(DS_2D_Light& light) { light.Render3DIn2DArray(leafFrame); }

void DS_3D_in_2D_array::Update(float t) {
  LeafAnimationTime = t;
  leafFrame.world = leafFrame.base;
  for (DS_Frame* leaf : leafFrame.children) leaf->UpdateWorld(&leafFrame.world);
}
