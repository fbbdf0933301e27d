// Textured indexed meshes and the 3D instance record, whose buffers are shared with a
// loaded mesh.
#pragma once

#include <vector>

#include "render/DS_IndexedMesh.h"

template <class V>
class TexturedIndexedMeshT : public DS_IndexedMesh<V> {
 public:
  TexturedIndexedMeshT() = default;
  TexturedIndexedMeshT(const TexturedIndexedMeshT& o)
      : DS_IndexedMesh<V>(o), texture(o.texture), flag(o.flag) {
    if (texture) texture->AddRef();
  }
  TexturedIndexedMeshT& operator=(const TexturedIndexedMeshT& o) {
    if (this == &o) return *this;
    DS_IndexedMesh<V>::operator=(o);
    SetTexture(o.texture);
    flag = o.flag;
    return *this;
  }
  ~TexturedIndexedMeshT() {
    if (texture) texture->Release();
  }

  // Takes one reference on t and releases the old texture.
  void SetTexture(IDirect3DTexture9* t) {
    if (t) t->AddRef();
    if (texture) texture->Release();
    texture = t;
  }

  IDirect3DTexture9* texture = nullptr;
  bool flag = false;
};

// Loaded meshes are always position, normal and texture coordinates.
using TexturedIndexedMesh = TexturedIndexedMeshT<DX_V::PNT>;

class MeshInstance : public TexturedIndexedMesh {
 public:
  MeshInstance() = default;
  MeshInstance(const MeshInstance&) = default;
  MeshInstance& operator=(const MeshInstance&) = default;
  ~MeshInstance() = default;

  // The model's frames; owned by whoever builds the model.
  std::vector<DS_Frame*> modelFrames;
};
