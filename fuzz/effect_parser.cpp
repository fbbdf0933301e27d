// Fuzz target: the text effect reader on arbitrary bytes. A successful read must give
// stage references and sampler tables that are in range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/d3dx9/effect_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace sw::d3dx9;
  ClassifyEffectInput(data, size);
  EffectDesc desc;
  std::string error;
  if (!ParseEffect(data, size, &desc, &error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  size_t textures = 0;
  for (const auto& p : desc.parameters) {
    if (p.elements < 1 || p.elements > kEffectMaxElements) std::abort();
    if (p.type == EffectType::Texture) ++textures;
  }
  if (desc.techniques.empty() || textures > kEffectMaxTextures) std::abort();
  for (const auto& t : desc.techniques)
    for (const auto& pass : t.passes) {
      if (pass.fragmentCode < 0 || static_cast<size_t>(pass.fragmentCode) >= desc.code.size()) std::abort();
      if (pass.vertexCode >= 0 && static_cast<size_t>(pass.vertexCode) >= desc.code.size()) std::abort();
      if (pass.samplers.size() != textures) std::abort();
    }
  return 0;
}
