// Instantiates the mesh templates for every vertex record so that each compiles
// -Wall clean once, in the library.
#include "render/DS_SpriteArrayT.h"
#include "render/MeshInstance.h"

template class DS_SimpleMesh<DX_V::PRC>;
template class DS_SimpleMesh<DX_V::PC>;
template class DS_IndexedMesh<DX_V::PT>;
template class DS_SpriteArrayT<DX_V::PCT>;
template class DS_SpriteArrayT<DX_V::PRCT>;
template class TexturedIndexedMeshT<DX_V::PNT>;
