#include "platform/d3dx9/xfile_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>

#include "platform/d3dx9/xfile_mszip.h"
#include "platform/d3dx9/xfile_tokens.h"

namespace sw::xfile {

namespace {

using Matrix = std::array<float, 16>;  // row-major, row vectors (p' = p x M)

constexpr Matrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Row-major product a x b; with row vectors this applies a first, then b. Merge passes the frame's
// local matrix as a so a child's own transform comes before its parent's.
Matrix Multiply(const Matrix& a, const Matrix& b) {
  Matrix r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a[i * 4 + k] * b[k * 4 + j];
      r[i * 4 + j] = s;
    }
  return r;
}

// Treats p as a row vector with w = 1: p times the upper 3x3, plus the translation held in
// m[12..14].
Vec3 TransformPoint(const Vec3& p, const Matrix& m) {
  return {p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
          p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]};
}

// Normals go through the cofactor matrix of the upper 3x3 (the inverse transpose up to
// scale), so that non-uniform scaling keeps them perpendicular; then they are normalised.
Vec3 TransformNormal(const Vec3& n, const Matrix& m) {
  auto e = [&](int r, int c) { return m[r * 4 + c]; };
  float c[3][3];
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) {
      // Cyclic indices give each cofactor with its sign already built in: for r = 0, k = 0 it is
      // m11 * m22 - m12 * m21.
      const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, k1 = (k + 1) % 3, k2 = (k + 2) % 3;
      c[r][k] = e(r1, k1) * e(r2, k2) - e(r1, k2) * e(r2, k1);
    }
  // Row vector n times the cofactor matrix equals the determinant times n times the inverse
  // transpose.
  Vec3 o{n.x * c[0][0] + n.y * c[1][0] + n.z * c[2][0], n.x * c[0][1] + n.y * c[1][1] + n.z * c[2][1],
         n.x * c[0][2] + n.y * c[1][2] + n.z * c[2][2]};
  // Expanding along row 0 gives the determinant; a negative one (a mirroring transform) reverses
  // the cofactor result, so the sign is flipped back during normalisation.
  const float det = e(0, 0) * c[0][0] + e(0, 1) * c[0][1] + e(0, 2) * c[0][2];
  const float len = std::sqrt(o.x * o.x + o.y * o.y + o.z * o.z);
  // A zero or non-finite length leaves o unnormalised, so a zero normal stays zero.
  if (len > 0 && std::isfinite(len)) {
    const float s = (det < 0 ? -1.0f : 1.0f) / len;
    o = {o.x * s, o.y * s, o.z * s};
  }
  return o;
}

// Each float is clamped to [0, 1] and rounded: 0.5 gives 127.5 + 0.5 = 128. The result packs alpha
// in the top byte, then red, green, blue.
DWORD ColourFromFloats(const float rgba[4]) {
  auto byte = [](float f) {
    return static_cast<DWORD>(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f);
  };
  return byte(rgba[3]) << 24 | byte(rgba[0]) << 16 | byte(rgba[1]) << 8 | byte(rgba[2]);
}

// parent indexes an earlier entry of Parser::frames, or is -1 for a root; parents are pushed
// before their children, so Merge can build world matrices in one forward pass.
struct FrameNode {
  Matrix local = kIdentity;
  int parent = -1;
};

// One Mesh object as the file gives it; polygons are kept until the merge.
struct ParsedMesh {
  // Index into Parser::frames of the enclosing frame, or -1 for a mesh outside any frame, which
  // stays untransformed.
  int frame = -1;
  std::vector<Vec3> positions;
  std::vector<DWORD> faceStart;  // polygon i is faceIndex[faceStart[i] .. faceStart[i+1])
  std::vector<DWORD> faceIndex;
  std::vector<Vec3> normals;  // per position when present
  std::vector<Vec2> texcoords;
  // Packed colour per position; vertices the file does not list stay 0xFFFFFFFF.
  std::vector<DWORD> colours;
  // Set once a MeshMaterialList is read; Merge then uses faceMaterial and materials, otherwise it
  // gives the mesh one white material.
  bool hasMaterialList = false;
  std::vector<DWORD> faceMaterial;  // per polygon
  std::vector<Material> materials;
  size_t FaceCount() const { return faceStart.empty() ? 0 : faceStart.size() - 1; }
};

// Bounds object nesting, and so the recursion through ParseObject and Children.
constexpr int kMaxDepth = 64;

// Recursive-descent reader over a TokenSource with one token of lookahead; results collect in
// frames and meshes, and the first failure reason is kept in error_.
class Parser {
 public:
  explicit Parser(TokenSource& src) : src_(src) {}

  // Templates and anonymous bodies are skipped, separators ignored, and each named object is
  // parsed with no frame at depth 0; only the End token ends the loop with success.
  bool Run() {
    for (;;) {
      Token t;
      if (!Take(t)) return false;
      switch (t.kind) {
        case TokenKind::End: return true;
        case TokenKind::Comma:
        case TokenKind::Semicolon: break;
        case TokenKind::Template:
          if (!SkipTemplate()) return false;
          break;
        case TokenKind::OBrace:
          if (!SkipBody()) return false;
          break;
        case TokenKind::Name:
          if (!ParseObject(t.text, -1, 0)) return false;
          break;
        default: return Fail("unexpected data at the top level");
      }
    }
  }

  const std::string& Error() const { return error_; }
  std::vector<FrameNode> frames;
  std::vector<ParsedMesh> meshes;

 private:
  // Keeps only the first reason, and a token-source error, when present, is used instead of the
  // parser's own wording. Always returns false, so callers can return Fail(...).
  bool Fail(const std::string& why) {
    if (error_.empty()) error_ = src_.Error().empty() ? why : src_.Error();
    return false;
  }

  // A peeked token is handed out first, so Peek followed by Take yields the same token.
  bool Take(Token& t) {
    if (havePeek_) {
      t = std::move(peek_);
      havePeek_ = false;
      return true;
    }
    if (!src_.Next(t)) return Fail("damaged tokens");
    return true;
  }
  bool Peek(const Token*& t) {
    if (!havePeek_) {
      if (!src_.Next(peek_)) return Fail("damaged tokens");
      havePeek_ = true;
    }
    t = &peek_;
    return true;
  }

  // Takes the next value token, passing over separators.
  bool TakeValue(Token& t) {
    do {
      if (!Take(t)) return false;
    } while (t.kind == TokenKind::Comma || t.kind == TokenKind::Semicolon);
    return true;
  }

  bool ReadUint(DWORD& v) {
    Token t;
    if (!TakeValue(t)) return false;
    // Values outside 0..0xFFFFFFFF are refused, e.g. -1 or 4294967296.
    if (t.kind != TokenKind::Integer || t.integer < 0 || t.integer > 0xFFFFFFFFll)
      return Fail("expected an unsigned integer");
    v = static_cast<DWORD>(t.integer);
    return true;
  }

  bool ReadFloat(float& v) {
    Token t;
    if (!TakeValue(t)) return false;
    if (t.kind != TokenKind::Float && t.kind != TokenKind::Integer) return Fail("expected a number");
    // Numbers beyond float range are refused instead of becoming infinity; 1e39 fails.
    if (!std::isfinite(t.number) || std::fabs(t.number) > std::numeric_limits<float>::max())
      return Fail("number out of range");
    v = static_cast<float>(t.number);
    return true;
  }

  bool ReadFloats(float* v, int n) {
    for (int i = 0; i < n; ++i)
      if (!ReadFloat(v[i])) return false;
    return true;
  }

  bool ReadString(std::string& s) {
    Token t;
    if (!TakeValue(t)) return false;
    if (t.kind != TokenKind::String) return Fail("expected a string");
    s = std::move(t.text);
    return true;
  }

  // A count of elements of `each` values must fit in what is left of the input.
  bool CheckCount(DWORD count, size_t each) {
    // Dividing avoids overflow in count * each: 1000 vertices at 3 values each need
    // RemainingValues to report at least 3000.
    if (count > src_.RemainingValues() / each) return Fail("count larger than the data");
    return true;
  }

  // After a data object's identifier: optional object name, optional GUID, the opening
  // brace and an optional class GUID inside it.
  bool OpenObject(std::string* name) {
    Token t;
    if (!Take(t)) return false;
    if (t.kind == TokenKind::Name) {
      if (name) *name = t.text;
      if (!Take(t)) return false;
    }
    // A GUID after the name is passed over.
    if (t.kind == TokenKind::Guid && !Take(t)) return false;
    if (t.kind != TokenKind::OBrace) return Fail("expected '{' after an object name");
    const Token* p = nullptr;
    if (!Peek(p)) return false;
    // A class GUID right after the brace is consumed; any other token stays peeked for the
    // object's own data.
    if (p->kind == TokenKind::Guid && !Take(t)) return false;
    return true;
  }

  // After an opening brace: everything up to the matching closing brace.
  bool SkipBody() {
    // Counts nested braces; an End token before the depth returns to zero is an error.
    size_t depth = 1;
    while (depth > 0) {
      Token t;
      if (!Take(t)) return false;
      if (t.kind == TokenKind::End) return Fail("unterminated object");
      if (t.kind == TokenKind::OBrace) ++depth;
      if (t.kind == TokenKind::CBrace) --depth;
    }
    return true;
  }

  bool SkipTemplate() {
    Token t;
    if (!Take(t)) return false;
    if (t.kind != TokenKind::Name) return Fail("template without a name");
    if (!Take(t)) return false;
    if (t.kind != TokenKind::OBrace) return Fail("template without '{'");
    return SkipBody();
  }

  // A reference: "{ name }", "{ name <guid> }" or "{ <guid> }"; gives the name.
  bool ReadReference(std::string& name) {
    Token t;
    for (;;) {
      if (!Take(t)) return false;
      if (t.kind == TokenKind::CBrace) return true;
      // Only the first name is kept; later names, GUIDs and separators are passed over, and any
      // other token refuses the reference.
      if (t.kind == TokenKind::Name && name.empty()) {
        name = t.text;
      } else if (t.kind != TokenKind::Guid && t.kind != TokenKind::Comma &&
                 t.kind != TokenKind::Semicolon) {
        return Fail("malformed reference");
      }
    }
  }

  // The rest of an object after its own data: child objects and references, up to the
  // closing brace. `child` handles a child object whose identifier it recognises and
  // returns nullopt-like false through `handled` otherwise; unrecognised children are
  // parsed generically.
  using ChildFn = std::function<bool(const std::string& ident, int depth, bool& handled)>;
  using RefFn = std::function<void(const std::string& name)>;
  // frame is handed to generically parsed children, so a Mesh nested in a Frame gets that frame. A
  // callback claims an identifier by setting handled; unclaimed ones go to ParseObject. References
  // go to ref, or are dropped when ref is null.
  bool Children(int frame, int depth, const ChildFn& child, const RefFn& ref) {
    for (;;) {
      Token t;
      if (!Take(t)) return false;
      switch (t.kind) {
        case TokenKind::CBrace: return true;
        case TokenKind::Comma:
        case TokenKind::Semicolon: break;
        case TokenKind::OBrace: {
          std::string name;
          if (!ReadReference(name)) return false;
          if (ref) ref(name);
          break;
        }
        case TokenKind::Name: {
          bool handled = false;
          // A false return from the callback means failure only; whether it parsed the child is
          // told by handled.
          if (child && !child(t.text, depth + 1, handled)) return false;
          if (!handled && !ParseObject(t.text, frame, depth + 1)) return false;
          break;
        }
        case TokenKind::End: return Fail("unterminated object");
        default: return Fail("unexpected data inside an object");
      }
    }
  }

  bool ParseObject(const std::string& ident, int frame, int depth) {
    // Depth grows by one per nested child, so deeper objects are refused before recursing further.
    if (depth > kMaxDepth) return Fail("objects nested too deeply");
    if (ident == "Frame") return ParseFrame(frame, depth);
    if (ident == "Mesh") return ParseMesh(frame, depth);
    if (ident == "Material") {
      std::string name;
      if (!OpenObject(&name)) return false;
      Material m;
      if (!ParseMaterialBody(m, depth)) return false;
      // Named materials are kept for references from later material lists; a later material with
      // the same name replaces the earlier one, and unnamed ones are parsed and dropped.
      if (!name.empty()) namedMaterials_[name] = m;
      return true;
    }
    // Any other object is skipped whole, children included.
    if (!OpenObject(nullptr)) return false;
    return SkipBody();
  }

  bool ParseFrame(int parent, int depth) {
    if (!OpenObject(nullptr)) return false;
    const int self = static_cast<int>(frames.size());
    // The frame is recorded before its children, so nested frames and meshes get a smaller index
    // as parent.
    frames.push_back({kIdentity, parent});
    return Children(self, depth,
                    [&](const std::string& ident, int d, bool& handled) {
                      if (ident != "FrameTransformMatrix") return true;
                      handled = true;
                      if (!OpenObject(nullptr)) return false;
                      Matrix m;
                      if (!ReadFloats(m.data(), 16)) return false;
                      // A second FrameTransformMatrix in the same frame replaces the first.
                      frames[self].local = m;
                      return Children(self, d, nullptr, nullptr);
                    },
                    nullptr);
  }

  bool ParseMaterialBody(Material& m, int depth) {
    // Material data in file order: RGBA diffuse, power, RGB specular, RGB emissive.
    if (!ReadFloats(m.diffuse, 4) || !ReadFloat(m.power) || !ReadFloats(m.specular, 3) ||
        !ReadFloats(m.emissive, 3))
      return false;
    return Children(-1, depth,
                    [&](const std::string& ident, int d, bool& handled) {
                      // Both spellings of the texture filename object are accepted.
                      if (ident != "TextureFilename" && ident != "TextureFileName") return true;
                      handled = true;
                      if (!OpenObject(nullptr) || !ReadString(m.textureFilename)) return false;
                      return Children(-1, d, nullptr, nullptr);
                    },
                    nullptr);
  }

  bool ReadPolygons(DWORD vertexLimit, std::vector<DWORD>& start, std::vector<DWORD>& index) {
    DWORD faces = 0;
    if (!ReadUint(faces) || !CheckCount(faces, 1)) return false;
    // start begins with 0, so a triangle followed by a quad gives start = {0, 3, 7}.
    start.assign(1, 0);
    start.reserve(size_t{faces} + 1);
    for (DWORD f = 0; f < faces; ++f) {
      DWORD n = 0;
      // Each corner index takes a value of its own, so n is bounded by the remaining data before
      // the loop.
      if (!ReadUint(n) || !CheckCount(n, 1)) return false;
      for (DWORD k = 0; k < n; ++k) {
        DWORD i = 0;
        if (!ReadUint(i)) return false;
        // Indices are checked against the count given, so every stored index points into the
        // positions or normals read.
        if (i >= vertexLimit) return Fail("face index out of range");
        index.push_back(i);
      }
      start.push_back(static_cast<DWORD>(index.size()));
    }
    return true;
  }

  bool ParseMesh(int frame, int depth) {
    if (!OpenObject(nullptr)) return false;
    ParsedMesh m;
    m.frame = frame;
    DWORD nv = 0;
    if (!ReadUint(nv) || !CheckCount(nv, 3)) return false;
    // Checked for each mesh here; Merge checks again on the total.
    if (nv > kMaxVertices) return Fail("mesh has more vertices than 16-bit indices reach");
    m.positions.resize(nv);
    for (auto& p : m.positions)
      if (!ReadFloat(p.x) || !ReadFloat(p.y) || !ReadFloat(p.z)) return false;
    if (!ReadPolygons(nv, m.faceStart, m.faceIndex)) return false;

    auto child = [&](const std::string& ident, int d, bool& handled) {
      handled = true;
      // These four children are claimed here; anything else falls through to generic parsing.
      if (ident == "MeshNormals") return ParseNormals(m, d);
      if (ident == "MeshTextureCoords") return ParseTexcoords(m, d);
      if (ident == "MeshVertexColors") return ParseColours(m, d);
      if (ident == "MeshMaterialList") return ParseMaterialList(m, d);
      handled = false;
      return true;
    };
    if (!Children(frame, depth, child, nullptr)) return false;
    meshes.push_back(std::move(m));
    return true;
  }

  bool ParseNormals(ParsedMesh& m, int depth) {
    if (!OpenObject(nullptr)) return false;
    DWORD nn = 0;
    if (!ReadUint(nn) || !CheckCount(nn, 3)) return false;
    std::vector<Vec3> normals(nn);
    for (auto& n : normals)
      if (!ReadFloat(n.x) || !ReadFloat(n.y) || !ReadFloat(n.z)) return false;
    std::vector<DWORD> start, index;
    if (!ReadPolygons(nn, start, index)) return false;
    // Equal faceStart means the same polygon sizes, so index has exactly as many entries as
    // faceIndex and the loop pairs them corner by corner.
    if (start != m.faceStart) return Fail("normal faces do not match the mesh faces");
    m.normals.assign(m.positions.size(), Vec3{});
    // Normals are stored per position: when faces give one vertex different normals, the last
    // corner read wins.
    for (size_t k = 0; k < index.size(); ++k) m.normals[m.faceIndex[k]] = normals[index[k]];
    return Children(-1, depth, nullptr, nullptr);
  }

  bool ParseTexcoords(ParsedMesh& m, int depth) {
    if (!OpenObject(nullptr)) return false;
    DWORD n = 0;
    if (!ReadUint(n) || !CheckCount(n, 2)) return false;
    // Texture coordinates are per position and must match the vertex count exactly.
    if (n != m.positions.size()) return Fail("texture coordinate count differs from the vertex count");
    m.texcoords.resize(n);
    for (auto& c : m.texcoords)
      if (!ReadFloat(c.u) || !ReadFloat(c.v)) return false;
    return Children(-1, depth, nullptr, nullptr);
  }

  bool ParseColours(ParsedMesh& m, int depth) {
    if (!OpenObject(nullptr)) return false;
    DWORD n = 0;
    // Each entry is an index and four floats, hence 5 values.
    if (!ReadUint(n) || !CheckCount(n, 5)) return false;
    // Vertices the list leaves out stay opaque white; a repeated index takes the later colour.
    m.colours.assign(m.positions.size(), 0xFFFFFFFFu);
    for (DWORD k = 0; k < n; ++k) {
      DWORD i = 0;
      float rgba[4];
      if (!ReadUint(i) || !ReadFloats(rgba, 4)) return false;
      if (i >= m.positions.size()) return Fail("vertex colour index out of range");
      m.colours[i] = ColourFromFloats(rgba);
    }
    return Children(-1, depth, nullptr, nullptr);
  }

  bool ParseMaterialList(ParsedMesh& m, int depth) {
    if (!OpenObject(nullptr)) return false;
    DWORD count = 0, nIdx = 0;
    // Each listed material takes at least one value of the file, which bounds the plain
    // materials made up below for indices that the list does not cover.
    if (!ReadUint(count) || !CheckCount(count, 1) || !ReadUint(nIdx) || !CheckCount(nIdx, 1))
      return false;
    const size_t faces = m.FaceCount();
    if (nIdx > faces) return Fail("more material indices than faces");
    std::vector<DWORD> idx(nIdx);
    for (auto& i : idx) {
      if (!ReadUint(i)) return false;
      if (i >= count) return Fail("material index out of range");
    }
    // Fewer indices than faces: the last one holds for the rest.
    m.faceMaterial.assign(faces, idx.empty() ? 0 : idx.back());
    std::copy(idx.begin(), idx.end(), m.faceMaterial.begin());
    m.hasMaterialList = true;
    m.materials.clear();
    auto child = [&](const std::string& ident, int d, bool& handled) {
      if (ident != "Material") return true;
      handled = true;
      if (!OpenObject(nullptr)) return false;
      Material mat;
      if (!ParseMaterialBody(mat, d)) return false;
      m.materials.push_back(std::move(mat));
      return true;
    };
    auto ref = [&](const std::string& name) {
      auto it = namedMaterials_.find(name);
      // An unknown name gives a default Material, as does a reference to one defined only later.
      m.materials.push_back(it != namedMaterials_.end() ? it->second : Material{});
    };
    if (!Children(-1, depth, child, ref)) return false;
    // Every face's material exists: missing ones are plain, surplus ones dropped.
    DWORD used = 0;
    for (DWORD a : m.faceMaterial) used = std::max(used, a + 1);
    // Surplus entries beyond count are cut; too few are padded with default Material values. Count
    // 3, indices up to 2, one material listed: used is 3, so materials grows to 3.
    if (m.materials.size() > count) m.materials.resize(count);
    if (m.materials.size() < used) m.materials.resize(used);
    return true;
  }

  TokenSource& src_;
  Token peek_;
  bool havePeek_ = false;
  std::string error_;
  std::map<std::string, Material> namedMaterials_;
};

// Merges the meshes, in file order, with their frames' transforms.
bool Merge(const Parser& p, MeshData& out, std::string& why) {
  std::vector<Matrix> world(p.frames.size());
  for (size_t i = 0; i < p.frames.size(); ++i) {
    const FrameNode& f = p.frames[i];
    // Local times the parent's world; the parent's entry is already filled because parents precede
    // children.
    world[i] = f.parent < 0 ? f.local : Multiply(f.local, world[f.parent]);
  }
  size_t vertices = 0, triangles = 0;
  bool anyNormals = false, anyTex = false, anyColours = false, anyMaterials = false;
  for (const ParsedMesh& m : p.meshes) {
    vertices += m.positions.size();
    for (size_t f = 0; f < m.FaceCount(); ++f) {
      const size_t n = m.faceStart[f + 1] - m.faceStart[f];
      // A polygon of n corners fans into n - 2 triangles; fewer than three corners add none.
      if (n >= 3) triangles += n - 2;
    }
    // If any mesh carries an attribute, every merged vertex gets one, with defaults for meshes
    // lacking it, so those arrays match positions in length.
    anyNormals |= !m.normals.empty();
    anyTex |= !m.texcoords.empty();
    anyColours |= !m.colours.empty();
    anyMaterials |= m.hasMaterialList;
  }
  if (vertices > kMaxVertices) {
    why = "the merged mesh has more vertices than 16-bit indices reach";
    return false;
  }
  if (triangles == 0) {
    why = "the file holds no triangles";
    return false;
  }
  out = MeshData{};
  out.positions.reserve(vertices);
  out.indices.reserve(triangles * 3);
  out.attributes.reserve(triangles);
  for (const ParsedMesh& m : p.meshes) {
    const Matrix& w = m.frame < 0 ? kIdentity : world[m.frame];
    // base shifts this mesh's indices past the vertices already merged; materialBase does the same
    // for attributes.
    const DWORD base = static_cast<DWORD>(out.positions.size());
    const DWORD materialBase = static_cast<DWORD>(out.materials.size());
    for (size_t i = 0; i < m.positions.size(); ++i) {
      out.positions.push_back(TransformPoint(m.positions[i], w));
      if (anyNormals) out.normals.push_back(m.normals.empty() ? Vec3{} : TransformNormal(m.normals[i], w));
      if (anyTex) out.texcoords.push_back(m.texcoords.empty() ? Vec2{} : m.texcoords[i]);
      if (anyColours) out.colours.push_back(m.colours.empty() ? 0xFFFFFFFFu : m.colours[i]);
    }
    if (anyMaterials) {
      if (m.hasMaterialList) {
        out.materials.insert(out.materials.end(), m.materials.begin(), m.materials.end());
      } else {
        // A mesh without a list still gets one material with white diffuse, so its attribute
        // materialBase + 0 is valid.
        Material plain;
        std::fill(plain.diffuse, plain.diffuse + 4, 1.0f);
        out.materials.push_back(plain);
      }
    }
    for (size_t f = 0; f < m.FaceCount(); ++f) {
      const DWORD* poly = m.faceIndex.data() + m.faceStart[f];
      const size_t n = m.faceStart[f + 1] - m.faceStart[f];
      const DWORD attr = materialBase + (m.hasMaterialList ? m.faceMaterial[f] : 0);
      for (size_t k = 1; k + 1 < n; ++k) {
        // Fan from the first corner: a quad 0, 1, 2, 3 becomes triangles (0, 1, 2) and (0, 2, 3).
        out.indices.insert(out.indices.end(), {base + poly[0], base + poly[k], base + poly[k + 1]});
        // With no material list anywhere, every attribute is 0.
        out.attributes.push_back(anyMaterials ? attr : 0);
      }
    }
  }
  return true;
}

}  // namespace

// out is replaced only on success; on failure it keeps its contents and why, when non-null, gets
// the reason.
HRESULT ReadXFile(const BYTE* data, size_t size, MeshData& out, std::string* why) {
  std::string reason;
  auto fail = [&](std::string r) {
    if (why) *why = std::move(r);
    return E_FAIL;
  };
  // The header is "xof ", a four-digit version, a four-character format and the float size "0032"
  // or "0064".
  if (!data || size < 16) return fail("too short for a .x file header");
  if (std::memcmp(data, "xof ", 4) != 0) return fail("not a .x file");
  auto isDigits = [&](size_t at) {
    for (size_t i = at; i < at + 4; ++i)
      if (data[i] < '0' || data[i] > '9') return false;
    return true;
  };
  if (!isDigits(4)) return fail("malformed .x version");
  const std::string format(reinterpret_cast<const char*>(data + 8), 4);
  unsigned floatBytes = 0;
  // The float size only matters to the binary token source.
  if (std::memcmp(data + 12, "0032", 4) == 0) floatBytes = 4;
  else if (std::memcmp(data + 12, "0064", 4) == 0) floatBytes = 8;
  else return fail("unsupported float size");

  const BYTE* body = data + 16;
  size_t bodySize = size - 16;
  std::vector<BYTE> inflated;
  bool binary = false;
  if (format == "txt ") {
  } else if (format == "bin ") {
    binary = true;
  } else if (format == "tzip" || format == "bzip") {
    if (!InflateMsZip(body, bodySize, inflated, reason)) return fail(reason);
    body = inflated.data();
    bodySize = inflated.size();
    binary = format == "bzip";
  } else {
    return fail("unknown .x format");
  }

  std::unique_ptr<TokenSource> tokens;
  if (binary) tokens = std::make_unique<BinaryTokens>(body, bodySize, floatBytes);
  else tokens = std::make_unique<TextTokens>(body, bodySize);
  Parser parser(*tokens);
  if (!parser.Run()) return fail(parser.Error());
  MeshData merged;
  if (!Merge(parser, merged, reason)) return fail(reason);
  out = std::move(merged);
  return S_OK;
}

}  // namespace sw::xfile
