// The device's state table: every render, texture-stage and sampler state, transform,
// material, light, binding, the viewport and the scissor rectangle, with Direct3D's
// documented defaults.
#pragma once

#include <array>

#include "platform/d3d9/d3d9.h"

namespace sw::d3d9 {

constexpr DWORD kStages = 8;
constexpr DWORD kSamplers = 16;
constexpr DWORD kLights = 8;
// Transforms: VIEW, PROJECTION, TEXTURE0-7 and WORLD (stored at kWorldSlot).
constexpr DWORD kTransformSlots = 25;
constexpr DWORD kWorldSlot = 24;

// Slot of a transform, or -1 for transforms the layer does not keep.
int TransformSlot(D3DTRANSFORMSTATETYPE state);

struct DeviceState {
  std::array<DWORD, D3D_RENDERSTATE_COUNT> render{};
  std::array<std::array<DWORD, D3D_TEXTURESTAGESTATE_COUNT>, kStages> stage{};
  std::array<std::array<DWORD, D3D_SAMPLERSTATE_COUNT>, kSamplers> sampler{};
  std::array<D3DMATRIX, kTransformSlots> transform{};
  D3DMATERIAL9 material{};
  std::array<D3DLIGHT9, kLights> light{};
  std::array<BOOL, kLights> lightEnabled{};
  D3DVIEWPORT9 viewport{};
  RECT scissor{};  // render-target pixels, row 0 at the top; the whole target by default
  DWORD fvf = 0;

  // Direct3D's defaults; `autoDepth` decides ZENABLE.
  void SetDefaults(bool autoDepth);
};

// Direct3D's default value of a render state.
DWORD DefaultRenderState(DWORD state, bool autoDepth);

inline DWORD FloatBits(float f) {
  DWORD d;
  static_assert(sizeof d == sizeof f);
  __builtin_memcpy(&d, &f, sizeof d);
  return d;
}
inline float BitsFloat(DWORD d) {
  float f;
  __builtin_memcpy(&f, &d, sizeof f);
  return f;
}

}  // namespace sw::d3d9
