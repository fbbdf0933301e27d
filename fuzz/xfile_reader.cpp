// Feeds arbitrary bytes to the .x reader: it must answer with a mesh or a failure code,
// never crash, hang or allocate without bound.
#include <cstddef>
#include <cstdint>

#include "platform/d3dx9/xfile_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sw::xfile::MeshData mesh;
  std::string why;
  if (sw::xfile::ReadXFile(data, size, mesh, &why) == S_OK) {
    // A mesh that reads back is whole: every index names a vertex.
    for (DWORD i : mesh.indices)
      if (i >= mesh.positions.size()) __builtin_trap();
    if (mesh.attributes.size() * 3 != mesh.indices.size()) __builtin_trap();
  }
  return 0;
}
