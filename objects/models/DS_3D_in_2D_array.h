// Render object of a falling-leaf array: one textured indexed mesh frame holding the leaf
// mesh, whose children are the leaves, each driven by its own DS_LeafFallAnim. Drawn by
// the 2D light's Render3DIn2DArray in view pixels.
#pragma once

#include <cstdint>

#include "objects/models/DS_3D_in_2D_array_Constructor.h"
#include "render/DS_ABObj.h"
#include "render/MeshInstance.h"

class DS_3D_in_2D_array : public DS_ABObj {
 public:
  // Most leaves an array makes, whatever count its document asks for.
  static constexpr std::uint32_t kMaxLeaves = 4096;

  // Takes the description copy, loads the mesh and texture through the current texture
  // cache and makes the leaves.
  explicit DS_3D_in_2D_array(DS_3D_in_2D_array_Constructor* copy);
  // Deletes the leaves with their controllers; the leaf frame releases its buffers.
  ~DS_3D_in_2D_array() override;

  void Render(DS_2D_Light& light) override;
  void RenderHandles(DS_2D_Light&, int) override {}
  // Sets LeafAnimationTime to t and runs every leaf's controller in list order.
  void Update(float t) override;
  void Activate() override {}

  // The leaf frame's texture and mesh from the description's records.
  void LoadMesh();
  // As many leaves as the description's count (at most kMaxLeaves): new leaves at the end,
  // surplus ones taken from the front. Runs once, from the constructor.
  void SyncInstances();

  DS_3D_in_2D_array_Constructor* copy;
  TexturedIndexedMesh leafFrame;
};
