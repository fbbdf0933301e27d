#include "platform/d3dx9/xfile_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/platform/d3dx9/xfile/xfile_fixtures.h"

using namespace sw::xfile;
using xfixtures::Bytes;
using xfixtures::FromString;

namespace {

HRESULT Read(const Bytes& b, MeshData& m, std::string* why = nullptr) {
  return ReadXFile(b.data(), b.size(), m, why);
}

// The cube as every form of the file must give it.
void ExpectCube(const MeshData& m) {
  ASSERT_EQ(m.positions.size(), 8u);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(m.positions[i].x, xfixtures::kCubePositions[i][0]) << i;
    EXPECT_EQ(m.positions[i].y, xfixtures::kCubePositions[i][1]) << i;
    EXPECT_EQ(m.positions[i].z, xfixtures::kCubePositions[i][2]) << i;
  }
  // Each quad a, b, c, d becomes the fan (a, b, c), (a, c, d): winding kept.
  ASSERT_EQ(m.indices.size(), 36u);
  for (int f = 0; f < 6; ++f) {
    const unsigned* q = xfixtures::kCubeQuads[f];
    const DWORD want[6] = {q[0], q[1], q[2], q[0], q[2], q[3]};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(m.indices[f * 6 + k], want[k]) << "face " << f;
  }
  ASSERT_EQ(m.texcoords.size(), 8u);
  EXPECT_EQ(m.texcoords[3].u, 1.0f);
  EXPECT_EQ(m.texcoords[3].v, 1.0f);
  EXPECT_EQ(m.texcoords[1].v, 0.0f);
  EXPECT_TRUE(m.normals.empty());
  EXPECT_TRUE(m.colours.empty());
  ASSERT_EQ(m.attributes.size(), 12u);
  for (int t = 0; t < 12; ++t) EXPECT_EQ(m.attributes[t], t < 6 ? 0u : 1u) << t;
  ASSERT_EQ(m.materials.size(), 2u);
  EXPECT_EQ(m.materials[0].diffuse[0], 1.0f);  // the referenced "Red"
  EXPECT_EQ(m.materials[0].power, 10.0f);
  EXPECT_EQ(m.materials[0].textureFilename, "");
  EXPECT_EQ(m.materials[1].diffuse[2], 1.0f);
  EXPECT_EQ(m.materials[1].textureFilename, "blue.png");
}

TEST(XFileReader, CubeInEveryForm) {
  const Bytes text = FromString(xfixtures::kCubeText);
  const struct {
    const char* name;
    Bytes file;
  } forms[] = {
      {"text", text},
      {"binary", xfixtures::CubeBinary()},
      {"binary, 64-bit floats", xfixtures::CubeBinary("0064")},
      {"compressed text", xfixtures::Compress(text)},
      {"compressed binary", xfixtures::Compress(xfixtures::CubeBinary())},
  };
  for (const auto& f : forms) {
    SCOPED_TRACE(f.name);
    MeshData m;
    std::string why;
    ASSERT_EQ(Read(f.file, m, &why), S_OK) << why;
    ExpectCube(m);
  }
}

// Compressed data spanning several blocks, where later blocks refer back into earlier
// ones (a long comment that repeats itself pads the file past 32 KiB).
TEST(XFileReader, CompressedAcrossBlocks) {
  std::string text = xfixtures::kCubeText;
  std::string pad = "// padding that repeats and repeats\n";
  std::string block;
  while (block.size() < 100000) block += pad;
  text.insert(17, block);
  // Block sizes that count the "CK" signature, and sizes that leave it out.
  for (bool countSignature : {true, false}) {
    const Bytes packed = xfixtures::Compress(FromString(text), countSignature);
    ASSERT_LT(packed.size(), 20000u);
    MeshData m;
    std::string why;
    ASSERT_EQ(Read(packed, m, &why), S_OK) << why;
    ExpectCube(m);
  }
}

TEST(XFileReader, NestedFramesApplyTheirTransforms) {
  // Outer frame translates by (10, 0, 0); the inner one scales x by 2 and y by 3. The inner
  // mesh's triangle carries a normal along +y, which the scaling must keep unit length.
  // A second mesh outside every frame is merged after it, unchanged.
  const char* file = R"(xof 0303txt 0032
Frame Outer {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 10,0,0,1;; }
  Frame Inner {
    Mesh A {
      3; 1;0;0;, 0;1;0;, 0;0;1;;
      1; 3; 0,1,2;;
      MeshNormals { 1; 0;1;0;; 1; 3; 0,0,0;; }
    }
    FrameTransformMatrix { 2,0,0,0, 0,3,0,0, 0,0,1,0, 0,0,0,1;; }
  }
}
Mesh B {
  4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;;
  1; 4; 0,1,2,3;;
}
)";
  MeshData m;
  std::string why;
  ASSERT_EQ(Read(FromString(file), m, &why), S_OK) << why;
  ASSERT_EQ(m.positions.size(), 7u);
  const float want[7][3] = {{12, 0, 0}, {10, 3, 0}, {10, 0, 1}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  for (int i = 0; i < 7; ++i) {
    EXPECT_FLOAT_EQ(m.positions[i].x, want[i][0]) << i;
    EXPECT_FLOAT_EQ(m.positions[i].y, want[i][1]) << i;
    EXPECT_FLOAT_EQ(m.positions[i].z, want[i][2]) << i;
  }
  const std::vector<DWORD> indices{0, 1, 2, 3, 4, 5, 3, 5, 6};
  EXPECT_EQ(m.indices, indices);
  ASSERT_EQ(m.normals.size(), 7u);
  EXPECT_FLOAT_EQ(m.normals[0].y, 1.0f);
  EXPECT_FLOAT_EQ(m.normals[0].x, 0.0f);
  EXPECT_EQ(m.normals[4].y, 0.0f);  // B has no normals: zero
  EXPECT_TRUE(m.materials.empty());
  EXPECT_EQ(m.attributes, std::vector<DWORD>(3, 0));
}

TEST(XFileReader, ColoursMaterialsAndSkippedObjects) {
  // Unknown objects (with nested braces and strings holding braces) and an animation are
  // passed over; a material list with one index covers every face; vertex colours are
  // D3DCOLORs and unlisted vertices stay white.
  const char* file = R"(xof 0302txt 0064
SomethingElse thing { 1; "a } string"; Inner { 2; } }
AnimationSet { Animation { { Outer } AnimationKey { 0; 1; 0; 4; 1,0,0,0;;; } } }
Mesh {
  4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;;
  2; 3; 0,1,2;, 3; 0,2,3;;
  MeshVertexColors { 1; 2; 1.0; 0.5; 0.0; 1.0;; }
  MeshMaterialList { 3; 1; 2;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } }
  VertexDuplicationIndices { 4; 4; 0, 1, 2, 3; }
}
)";
  MeshData m;
  std::string why;
  ASSERT_EQ(Read(FromString(file), m, &why), S_OK) << why;
  EXPECT_EQ(m.positions.size(), 4u);
  EXPECT_EQ(m.indices.size(), 6u);
  const std::vector<DWORD> colours{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFF8000, 0xFFFFFFFF};
  EXPECT_EQ(m.colours, colours);
  EXPECT_EQ(m.attributes, (std::vector<DWORD>{2, 2}));
  EXPECT_EQ(m.materials.size(), 3u);  // one given, the rest made up to the index used
}

TEST(XFileReader, DamagedFilesFail) {
  const std::string cube = xfixtures::kCubeText;
  auto replace = [&](const std::string& from, const std::string& to) {
    std::string s = cube;
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return FromString(s.replace(at, from.size(), to));
  };
  xfixtures::BinaryWriter hugeList;
  hugeList.Name("Mesh").Open().U16(6).U32(0x40000000).U32(8);
  xfixtures::BinaryWriter hugeCount;
  hugeCount.Name("Mesh").Open().Ints({0x7FFFFFFF}).Close();
  std::string deep = "xof 0303txt 0032\n";
  for (int i = 0; i < 5000; ++i) deep += "Frame {";
  Bytes badBlock = xfixtures::Compress(FromString(cube));
  badBlock[26] ^= 0xFF;  // inside the first deflate block
  Bytes badSignature = xfixtures::Compress(FromString(cube));
  badSignature[24] = 'X';
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"empty", {}},
      {"not a .x file", FromString("hello world, this is no mesh")},
      {"unknown format", FromString("xof 0303abc 0032Mesh{}")},
      {"bad float size", FromString("xof 0303txt 0016")},
      {"no mesh", FromString("xof 0303txt 0032\nHeader { 1; 0; 1; }\n")},
      {"face index out of range", replace("4; 0, 1, 2, 3;,", "4; 0, 1, 2, 8;,")},
      {"vertex count larger than the data", replace("  8;\n  -1.0", "  800;\n  -1.0")},
      {"texture coordinate count differs", replace("   8;\n   0.0", "   7;\n   0.0")},
      {"material index out of range", replace("0, 0, 0, 1, 1, 1;;", "0, 0, 0, 1, 1, 2;;")},
      {"material count larger than the data", replace("   2;\n   6;", "   4000000000;\n   6;")},
      {"more material indices than faces", replace("   6;\n   0, 0,", "   7;\n   5, 0, 0,")},
      {"text where a number belongs", replace("-1.0; -1.0; -1.0;,", "-1.0; oops; -1.0;,")},
      {"unterminated string", replace("\"blue.png\"", "\"blue.png")},
      {"malformed GUID", replace("<3d82ab5e-", "<3d82zz5e-")},
      {"missing closing braces", FromString(cube.substr(0, cube.rfind('}') - 1))},
      {"binary list longer than the file", hugeList.bytes()},
      {"binary count larger than the data", hugeCount.bytes()},
      {"unknown binary token", xfixtures::BinaryWriter().U16(99).bytes()},
      {"objects nested too deeply", FromString(deep)},
      {"damaged deflate block", badBlock},
      {"compressed block without signature", badSignature},
  };
  for (const auto& c : cases) {
    MeshData m;
    m.positions.resize(1);  // a failure leaves the output as it was
    std::string why;
    EXPECT_EQ(Read(c.file, m, &why), E_FAIL) << c.name;
    EXPECT_FALSE(why.empty()) << c.name;
    EXPECT_EQ(m.positions.size(), 1u) << c.name;
  }
}

// Every cut of a valid file, in every form, is read without a crash; the cuts that end
// inside the data fail.
TEST(XFileReader, TruncatedFilesFailCleanly) {
  const Bytes text = FromString(xfixtures::kCubeText);
  const Bytes forms[] = {text, xfixtures::CubeBinary(), xfixtures::Compress(text),
                         xfixtures::Compress(xfixtures::CubeBinary())};
  for (const Bytes& full : forms) {
    for (size_t n = 0; n + 1 < full.size(); ++n) {
      Bytes cut(full.begin(), full.begin() + n);
      MeshData m;
      EXPECT_EQ(Read(cut, m), E_FAIL) << "cut at " << n;
    }
  }
}

TEST(XFileReader, TooManyVerticesFail) {
  // Two meshes that each fit 16-bit indices but together do not.
  xfixtures::BinaryWriter w;
  for (int k = 0; k < 2; ++k) {
    w.Name("Mesh").Open().Ints({40000});
    w.Floats(std::vector<double>(40000 * 3, 0.5));
    w.Ints({1, 3, 0, 1, 2}).Close();
  }
  MeshData m;
  std::string why;
  EXPECT_EQ(Read(w.bytes(), m, &why), E_FAIL);
  EXPECT_NE(why.find("16-bit"), std::string::npos) << why;
}

}  // namespace
