// Our text effect format (documented in platform/d3dx9/README.md): parameters,
// techniques with passes, per-pass render and sampler states, and GLSL stage code. The
// reader is pure (no GL) and bounded: every list and text has a limit, and bad text gives
// an error message with its line number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3d9/d3d9types.h"

namespace sw::d3dx9 {

// Limits of what one effect may hold.
constexpr size_t kEffectMaxBytes = 1u << 20;
constexpr size_t kEffectMaxName = 64;
constexpr size_t kEffectMaxParameters = 64;
constexpr uint32_t kEffectMaxElements = 256;
constexpr size_t kEffectMaxTextures = 7;  // texture units 8-14 of the device
constexpr size_t kEffectMaxTechniques = 32;
constexpr size_t kEffectMaxPasses = 16;
constexpr size_t kEffectMaxStates = 64;  // render states per pass
constexpr size_t kEffectMaxCode = 64;    // code blocks
constexpr size_t kEffectMaxCodeBytes = 64u << 10;

// First line of every effect file.
constexpr const char* kEffectSignature = "sweffect 1";

enum class EffectType : uint8_t { Float, Float2, Float3, Float4, Float4x4, Texture };

// Floats one element of the type holds (0 for textures).
uint32_t EffectTypeFloats(EffectType type);
// The GLSL type the parameter is declared with.
const char* EffectGlslType(EffectType type);

struct EffectParameterDesc {
  std::string name;
  EffectType type = EffectType::Float;
  uint32_t elements = 1;  // 1 for a single value; n for "name[n]"
  bool isArray = false;
  int textureSlot = -1;   // order among the texture parameters
};

// Sampler states of one texture parameter in one pass (D3D values).
struct EffectSamplerDesc {
  DWORD addressU = D3DTADDRESS_WRAP, addressV = D3DTADDRESS_WRAP;
  DWORD minFilter = D3DTEXF_POINT, magFilter = D3DTEXF_POINT, mipFilter = D3DTEXF_NONE;
};

struct EffectPassDesc {
  std::string name;
  std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>> renderStates;  // in file order
  std::vector<EffectSamplerDesc> samplers;  // one per texture parameter (by slot)
  int vertexCode = -1;                      // index into code, -1: fixed-function stage
  int fragmentCode = -1;
};

struct EffectTechniqueDesc {
  std::string name;
  std::vector<EffectPassDesc> passes;
};

struct EffectCodeDesc {
  std::string name;
  std::string text;
  int firstLine = 0;  // line of the file the text starts on
};

struct EffectDesc {
  std::vector<EffectParameterDesc> parameters;
  std::vector<EffectTechniqueDesc> techniques;
  std::vector<EffectCodeDesc> code;
};

enum class EffectInputKind { Ours, CompiledBinary, Other };
// What the bytes look like: our format, a compiled binary effect (signature 0xFEFF0901),
// or anything else (source in another language, garbage, empty).
EffectInputKind ClassifyEffectInput(const void* data, size_t size);

// Reads an effect. False with a message ("line N: ...") when the text is not a valid
// effect of ours; `out` is then unspecified.
bool ParseEffect(const void* data, size_t size, EffectDesc* out, std::string* error);

}  // namespace sw::d3dx9
