// Small .x files for tests: a textured cube in text and in binary, and writers for the
// binary tokens and the compressed variants.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace xfixtures {

using Bytes = std::vector<std::uint8_t>;

// Copies the string's bytes without adding a terminator, so the result is exactly s.size() long.
inline Bytes FromString(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A 2-unit cube centred on the origin: 8 corners, 6 quads (so 12 triangles), texture
// coordinates, and two materials (a named one referenced, one inline with a texture):
// the first three faces use material 0, the others material 1.
inline const char* kCubeText = R"(xof 0303txt 0032
// comment line
template Vector {
 <3d82ab5e-62da-11cf-ab39-0020af71e433>
 FLOAT x;
 FLOAT y;
 FLOAT z;
}
template Mesh {
 <3d82ab44-62da-11cf-ab39-0020af71e433>
 DWORD nVertices;
 array Vector vertices[nVertices];
 [...]
}
Header { 1; 0; 1; }
Material Red {
 1.0; 0.0; 0.0; 1.0;;
 10.0;
 1.0; 1.0; 1.0;;
 0.0; 0.0; 0.0;;
}
Frame Root {
 FrameTransformMatrix {
  1.0, 0.0, 0.0, 0.0,
  0.0, 1.0, 0.0, 0.0,
  0.0, 0.0, 1.0, 0.0,
  0.0, 0.0, 0.0, 1.0;;
 }
 Mesh Cube {
  8;
  -1.0; -1.0; -1.0;,
  -1.0;  1.0; -1.0;,
   1.0;  1.0; -1.0;,
   1.0; -1.0; -1.0;,
  -1.0; -1.0;  1.0;,
  -1.0;  1.0;  1.0;,
   1.0;  1.0;  1.0;,
   1.0; -1.0;  1.0;;
  6;
  4; 0, 1, 2, 3;,
  4; 7, 6, 5, 4;,
  4; 4, 5, 1, 0;,
  4; 3, 2, 6, 7;,
  4; 1, 5, 6, 2;,
  4; 4, 0, 3, 7;;
  MeshTextureCoords {
   8;
   0.0; 1.0;, 0.0; 0.0;, 1.0; 0.0;, 1.0; 1.0;,
   1.0; 1.0;, 1.0; 0.0;, 0.0; 0.0;, 0.0; 1.0;;
  }
  # a hash comment
  MeshMaterialList {
   2;
   6;
   0, 0, 0, 1, 1, 1;;
   { Red }
   Material {
    0.0; 0.0; 1.0; 1.0;;
    5.0;
    0.0; 0.0; 0.0;;
    0.0; 0.0; 0.0;;
    TextureFilename { "blue.png"; }
   }
  }
 }
}
)";

// Corner positions in the same order as the text cube's vertex list, so CubeBinary and the tests
// index them alike.
inline const float kCubePositions[8][3] = {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1},
                                           {-1, -1, 1},  {-1, 1, 1},  {1, 1, 1},  {1, -1, 1}};
// Each face as four indices into kCubePositions, in the text cube's face order; the tests expect
// each quad split into the fan (a, b, c), (a, c, d).
inline const unsigned kCubeQuads[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {4, 5, 1, 0},
                                          {3, 2, 6, 7}, {1, 5, 6, 2}, {4, 0, 3, 7}};
// One (u, v) pair per corner, in the order of the text cube's MeshTextureCoords.
inline const float kCubeUV[8][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}, {1, 1}, {1, 0}, {0, 0}, {0, 1}};

// Writes binary tokens.
class BinaryWriter {
 public:
  // Writes the 16-byte header: the 12 characters "xof 0303bin " followed by the float size. Floats
  // are written 8 bytes wide only when the size is exactly "0064"; any other string gives 4-byte
  // floats.
  explicit BinaryWriter(const char* floatSize = "0032") {
    Raw("xof 0303bin ");
    Raw(floatSize);
    wide_ = std::strcmp(floatSize, "0064") == 0;
  }
  // Writes only the 16-bit little-endian token code; any payload the token needs is up to the
  // caller.
  BinaryWriter& Token(std::uint16_t t) { return U16(t); }
  // Writes token 1, a 32-bit length, then the characters with no terminator, so Name("Red") takes
  // 2 + 4 + 3 = 9 bytes.
  BinaryWriter& Name(const std::string& s) { U16(1).U32(static_cast<std::uint32_t>(s.size())); return Raw(s); }
  // Writes token 2, a 32-bit length and the characters, so a string takes 10 bytes plus its length
  // once the closing value is added.
  BinaryWriter& String(const std::string& s) {
    U16(2).U32(static_cast<std::uint32_t>(s.size()));
    Raw(s);
    return U32(20);  // closing semicolon
  }
  // Writes token 5 and the fixed bytes 0 through 15, so every call writes the same 18 bytes.
  BinaryWriter& Guid() { U16(5); for (int i = 0; i < 16; ++i) bytes_.push_back(static_cast<std::uint8_t>(i)); return *this; }
  // Open and Close only write tokens 10 and 11; nothing checks that they balance.
  BinaryWriter& Open() { return U16(10); }
  BinaryWriter& Close() { return U16(11); }
  // Writes token 6, the element count (not the byte count) and each value in 4 bytes; Ints({1, 0,
  // 1}) takes 2 + 4 + 12 = 18 bytes.
  BinaryWriter& Ints(const std::vector<std::uint32_t>& v) {
    U16(6).U32(static_cast<std::uint32_t>(v.size()));
    for (auto x : v) U32(x);
    return *this;
  }
  // Writes token 7 and the element count, then each value as a double when wide_ is set, or
  // narrowed to float otherwise. The bytes are copied in host order, so 16 matrix values take 64
  // bytes narrow and 128 wide.
  BinaryWriter& Floats(const std::vector<double>& v) {
    U16(7).U32(static_cast<std::uint32_t>(v.size()));
    for (double x : v) {
      if (wide_) {
        std::uint8_t b[8];
        std::memcpy(b, &x, 8);
        bytes_.insert(bytes_.end(), b, b + 8);
      } else {
        float f = static_cast<float>(x);
        std::uint8_t b[4];
        std::memcpy(b, &f, 4);
        bytes_.insert(bytes_.end(), b, b + 4);
      }
    }
    return *this;
  }
  // Low byte first, so 0x0102 is written as 02 01. U16 and U32 are public so tests can write lists
  // whose counts do not match their data.
  BinaryWriter& U16(std::uint16_t v) { bytes_.push_back(v & 0xFF); bytes_.push_back(v >> 8); return *this; }
  BinaryWriter& U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
  }
  // Appends the characters as they are, with no token or length.
  BinaryWriter& Raw(const std::string& s) { bytes_.insert(bytes_.end(), s.begin(), s.end()); return *this; }
  // A reference into the writer; it stays valid only while the writer lives.
  const Bytes& bytes() const { return bytes_; }

 private:
  // Everything written so far, header first, in call order.
  Bytes bytes_;
  // Set once by the constructor and used by Floats.
  bool wide_ = false;
};

// The text cube in binary form.
inline Bytes CubeBinary(const char* floatSize = "0032") {
  // The same header as the text file, so bytes 8 to 11 read "bin " for Compress.
  BinaryWriter w(floatSize);
  // a template declaration: template Vector { <guid> FLOAT x; ... }
  w.Token(31).Name("Vector").Open().Guid().Token(42).Name("x").Token(20).Close();
  // A name token with no instance name starts the Header object, like "Header { ... }" in the
  // text.
  w.Name("Header").Open().Ints({1, 0, 1}).Close();
  // Red's eleven floats are the text's values in order: four colour values, the power, then two
  // groups of three.
  w.Name("Material").Name("Red").Open().Floats({1, 0, 0, 1, 10, 1, 1, 1, 0, 0, 0}).Close();
  // Root stays open until the final Close, so the mesh nests inside it.
  w.Name("Frame").Name("Root").Open();
  w.Name("FrameTransformMatrix").Open().Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}).Close();
  w.Name("Mesh").Name("Cube").Open();
  // The vertex count is a list of its own, followed by one list of all 24 coordinates.
  w.Ints({8});
  std::vector<double> pos;
  for (auto& p : kCubePositions) pos.insert(pos.end(), {p[0], p[1], p[2]});
  w.Floats(pos);
  // Brace initialisation gives the single element 6, not six zeros; each quad then adds 4 and its
  // indices, 31 values in all.
  std::vector<std::uint32_t> faces{6};
  for (auto& q : kCubeQuads) faces.insert(faces.end(), {4, q[0], q[1], q[2], q[3]});
  w.Ints(faces);
  std::vector<double> uv;
  for (auto& c : kCubeUV) uv.insert(uv.end(), {c[0], c[1]});
  w.Name("MeshTextureCoords").Open().Ints({8}).Floats(uv).Close();
  // Material count 2, face count 6, then the six per-face material indices.
  w.Name("MeshMaterialList").Open().Ints({2, 6, 0, 0, 0, 1, 1, 1});
  // A braced name with no data is the reference to Red, written as "{ Red }" in the text.
  w.Open().Name("Red").Close();
  // The inline material stays open so that TextureFilename nests inside it.
  w.Name("Material").Open().Floats({0, 0, 1, 1, 5, 0, 0, 0, 0, 0, 0});
  w.Name("TextureFilename").Open().String("blue.png").Close();
  w.Close();  // Material
  w.Close();  // MeshMaterialList
  w.Close();  // Mesh
  w.Close();  // Frame
  return w.bytes();
}

// Compresses a text or binary .x file into its "tzip" / "bzip" form: 32 KiB MSZIP blocks,
// each one a raw deflate stream primed with the previous block. Each block's compressed
// size counts its "CK" signature unless countSignature is false.
inline Bytes Compress(const Bytes& file, bool countSignature = true) {
  // Expects the 16-byte header to be present; anything but "txt " in bytes 8 to 11 is treated as
  // binary.
  const bool text = std::memcmp(file.data() + 8, "txt ", 4) == 0;
  Bytes out(file.begin(), file.begin() + 16);
  std::memcpy(out.data() + 8, text ? "tzip" : "bzip", 4);
  // After the header comes the full file size, header included, as 32-bit little-endian.
  const std::uint32_t total = static_cast<std::uint32_t>(file.size());
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(total >> (8 * i)));
  size_t pos = 16;
  // Splits the data after the header into 32768-byte blocks; 100000 bytes give blocks of 32768,
  // 32768, 32768 and 1696.
  while (pos < file.size()) {
    const size_t n = std::min<size_t>(32768, file.size() - pos);
    z_stream z{};
    // Negative window bits make a raw deflate stream with no zlib header or checksum.
    deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // Every block after the first is primed with the full 32768 bytes just before it, so matches
    // can reach back into the previous block.
    if (pos > 16) {
      const size_t dict = std::min<size_t>(32768, pos - 16);
      deflateSetDictionary(&z, file.data() + pos - dict, static_cast<uInt>(dict));
    }
    // deflateBound leaves enough room for the whole block to finish in one deflate call.
    Bytes packed(deflateBound(&z, n));
    z.next_in = const_cast<Bytef*>(file.data() + pos);
    z.avail_in = static_cast<uInt>(n);
    z.next_out = packed.data();
    z.avail_out = static_cast<uInt>(packed.size());
    deflate(&z, Z_FINISH);
    packed.resize(packed.size() - z.avail_out);
    deflateEnd(&z);
    // Both sizes are stored in 16 bits: n is at most 32768, and the compressed size gains 2 when
    // the "CK" signature is counted.
    const size_t blockSize = packed.size() + (countSignature ? 2 : 0);
    // Each block is headed by its uncompressed size, its compressed size and "CK", six bytes in
    // all.
    out.insert(out.end(), {static_cast<std::uint8_t>(n & 0xFF), static_cast<std::uint8_t>(n >> 8),
                           static_cast<std::uint8_t>(blockSize & 0xFF),
                           static_cast<std::uint8_t>(blockSize >> 8), 'C', 'K'});
    out.insert(out.end(), packed.begin(), packed.end());
    pos += n;
  }
  return out;
}

}  // namespace xfixtures
