// The fixed-function pipeline as generated GLSL. A compact key describes everything of
// the state that changes the program's code; programs are compiled once per key and
// kept. Values that do not change the code (matrices, colours, sizes) are uniforms.
// Shaders and programs belong to the one GL context and are shared by every device
// that draws with it.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

namespace sw::d3d9 {

// Fixed attribute locations, shared with effect programs.
enum AttributeLocation : GLuint {
  kAttrPosition = 0,
  kAttrNormal = 1,
  kAttrDiffuse = 2,
  kAttrTexCoord0 = 3,
  kAttrTexCoord1 = 4,
  kAttrSpecular = 5,
};

// Stages the fixed-function combiner emulates.
constexpr int kFfpStages = 2;

struct FfpStageKey {
  uint8_t colorOp, colorArg1, colorArg2;
  uint8_t alphaOp, alphaArg1, alphaArg2;
  uint8_t hasTexture;
  uint8_t texCoordSet;   // which vertex texture-coordinate set
  uint8_t texGen;        // 0 none, 1 camera-space position, 2 camera-space normal
  uint8_t transformCount;  // 0 off, else the D3DTTFF count
};

struct FfpKey {
  uint8_t pretransformed = 0;
  uint8_t hasNormal = 0, hasDiffuse = 0, hasSpecular = 0;
  uint8_t texCount = 0;
  uint8_t lighting = 0, localViewer = 0, normalizeNormals = 0;
  uint8_t diffuseSource = 0, specularSource = 0, ambientSource = 0, emissiveSource = 0;
  uint8_t specularEnable = 0;
  uint8_t pointSprite = 0;
  uint8_t alphaTest = 0;  // D3DCMP function, 0 off
  // Stage 0 shows its unsigned-normalised texture's colour as it is, with alpha known to
  // be exactly one, and nothing else changes the fragment: the fragment stage samples and
  // writes (rgb, 1) without the clamp and the alpha sampling of the general program, which
  // give the same values (see GlDevice::ShowsTextureAsIs).
  uint8_t textureAsIs = 0;
  FfpStageKey stage[kFfpStages] = {};

  bool operator==(const FfpKey& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
};
static_assert(sizeof(FfpKey) == 16 + kFfpStages * sizeof(FfpStageKey));

struct FfpKeyHash {
  size_t operator()(const FfpKey& k) const;
};

// Uniform locations of a linked program (-1 where the program lacks one).
struct FfpUniforms {
  GLint worldView = -1, normalMatrix = -1, projection = -1, viewport = -1;
  GLint texMatrix[kFfpStages] = {-1, -1};
  GLint bump[kFfpStages] = {-1, -1};
  GLint sampler[kFfpStages] = {-1, -1};
  GLint tfactor = -1, ambient = -1;
  GLint matDiffuse = -1, matAmbient = -1, matSpecular = -1, matEmissive = -1, matPower = -1;
  GLint lightDiffuse = -1, lightSpecular = -1, lightAmbient = -1, lightDirection = -1;
  GLint lightOn = -1;
  GLint pointSize = -1, alphaRef = -1;
};

struct FfpProgram {
  GLuint program = 0;
  FfpUniforms u;
  // The device that uploaded the values last (its serial number, 0 for none), and their
  // version there: a program is shared by every device on the context.
  uint64_t uniformOwner = 0;
  uint64_t uniformVersion = ~0ull;
};

// Whether a stage operation with these arguments samples its texture.
bool StageReadsTexture(unsigned op, unsigned arg1, unsigned arg2);

// The members of the interface block `Varyings` (instance name `v`) that the
// fixed-function vertex stage writes; a custom fragment stage declares
// `in Varyings { <this text> } v;`.
const char* FfpVaryingMembers();

// The GLSL texts of a key.
std::string FfpVertexSource(const FfpKey& key);
std::string FfpFragmentSource(const FfpKey& key);

// Compiles and links a program from two texts with the fixed attribute locations; 0 and
// a message on standard error when the driver refuses.
GLuint LinkProgram(const std::string& vertex, const std::string& fragment);
// Finds the uniform locations of the fixed-function names in a program.
FfpUniforms FindFfpUniforms(GLuint program);

// The programs of one GL context. Each shader text is compiled once and kept, so that
// programs sharing a stage (the fixed-function vertex stage of many keys, an effect's
// stage checked when the effect is made) compile it once; each pair of shaders is
// linked once. Needs the context current in every call, the destructor included.
class FfpProgramCache {
 public:
  FfpProgramCache() = default;
  FfpProgramCache(const FfpProgramCache&) = delete;
  FfpProgramCache& operator=(const FfpProgramCache&) = delete;
  ~FfpProgramCache();
  // The program of a key, compiled on first use; null if it cannot be built.
  FfpProgram* Get(const FfpKey& key);
  // The program of a custom fragment (and optional vertex) stage with the
  // fixed-function vertex stage of `key`.
  FfpProgram* GetCustom(uint64_t id, const std::string& vertex, const std::string& fragment,
                        const FfpKey& key);
  // The compiled shader of a stage (GL_VERTEX_SHADER or GL_FRAGMENT_SHADER) and text,
  // compiled on first use and kept; 0 when the driver refuses it, with the driver's
  // message in *error when given. Nothing is reported.
  GLuint Shader(GLenum stage, const std::string& text, std::string* error = nullptr);
  // Programs linked so far.
  uint64_t compilations() const { return links_; }
  // Shaders compiled so far.
  uint64_t shaderCompilations() const { return shaderCompiles_; }

 private:
  // The linked program of two shaders (made on first use, kept also when it fails);
  // `samplers` sets the fixed-function samplers to their units.
  FfpProgram* Link(GLuint vertex, GLuint fragment, bool samplers);
  // A shader of a program about to be linked; reports a text the driver refuses.
  GLuint ShaderFor(GLenum stage, const std::string& text);

  struct Compiled {
    GLuint shader = 0;
    std::string error;
  };
  struct PairHash {
    size_t operator()(const std::pair<uint64_t, bool>& k) const { return std::hash<uint64_t>()(k.first) ^ k.second; }
  };
  std::unordered_map<std::string, Compiled> shaders_;  // by stage letter and text
  std::unordered_map<std::pair<uint64_t, bool>, std::unique_ptr<FfpProgram>, PairHash> linked_;
  std::unordered_map<FfpKey, FfpProgram*, FfpKeyHash> programs_;
  std::unordered_map<std::string, FfpProgram*> custom_;
  uint64_t links_ = 0;
  uint64_t shaderCompiles_ = 0;
};

}  // namespace sw::d3d9
