// Gives a textured indexed mesh the buffers, counts and bounding sphere of a loaded mesh.
#pragma once

#include "render/MeshEntry.h"
#include "render/MeshInstance.h"

// The mesh takes one reference on each buffer of the entry (its old buffers released),
// the vertex and triangle counts, the triangle-list primitive type, and the entry's
// bounding-sphere radius and centre. An entry without buffers leaves the mesh without.
void IndexedMeshFromD3DX(TexturedIndexedMesh& mesh, const MeshEntry& entry);
