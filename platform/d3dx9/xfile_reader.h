// Reads a .x file (text, binary, or either compressed) into one triangle mesh: every
// Mesh of the file, with the transforms of the frames that hold it applied, merged in file
// order; polygons are split into fans that keep their winding. Template declarations,
// object references outside material lists and unknown objects are passed over.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/wintypes.h"

namespace sw::xfile {

struct Vec2 {
  float u = 0, v = 0;
};
struct Vec3 {
  float x = 0, y = 0, z = 0;
};

struct Material {
  float diffuse[4] = {0, 0, 0, 1};  // r, g, b, a
  float power = 0;
  float specular[3] = {0, 0, 0};
  float emissive[3] = {0, 0, 0};
  std::string textureFilename;  // empty when the material names no texture
};

struct MeshData {
  std::vector<Vec3> positions;
  // Each of these is empty when no mesh of the file had it, else one per position
  // (zero normals, (0, 0) coordinates and opaque white colours fill the gaps).
  std::vector<Vec3> normals;
  std::vector<Vec2> texcoords;
  std::vector<DWORD> colours;  // D3DCOLOR
  std::vector<DWORD> indices;  // three per triangle
  std::vector<DWORD> attributes;  // material index, one per triangle
  std::vector<Material> materials;
};

// 16-bit index buffers bound the merged mesh.
constexpr size_t kMaxVertices = 65535;

// S_OK, or E_FAIL with a reason in `why` (when given) on damaged or unsupported data.
// A file without any mesh is a failure too.
HRESULT ReadXFile(const BYTE* data, size_t size, MeshData& out, std::string* why = nullptr);

}  // namespace sw::xfile
