// A link to a mesh file; resolved by the resource manager's GetMesh.
#pragma once

#include "document/DS_FileLink3.h"

class DS_MeshFile : public DS_FileLink3 {
 public:
  using DS_FileLink3::DS_FileLink3;
  DS_MeshFile() = default;
  DS_MeshFile(const DS_FileLink3& other) : DS_FileLink3(other) {}
};
