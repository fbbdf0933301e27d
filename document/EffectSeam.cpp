#include "document/EffectSeam.h"

#include "platform/d3dx9/d3dx9effect.h"

namespace {

// The effect layer of our D3DX: effects from our effect text, with no macros, include
// handler, flags, pool or error buffer.
const EffectHooks kD3DXEffects = {
    [](IDirect3DDevice9* device, const void* data, UINT size, ID3DXEffect** effect) {
      return D3DXCreateEffect(device, data, size, nullptr, nullptr, 0, nullptr, effect, nullptr);
    },
    [](ID3DXEffect* effect) { effect->AddRef(); },
    [](ID3DXEffect* effect) { effect->Release(); },
    [](ID3DXEffect* effect) { effect->OnLostDevice(); },
    [](ID3DXEffect* effect) { effect->OnResetDevice(); },
};

const EffectHooks* installed = &kD3DXEffects;

}  // namespace

const EffectHooks* D3DXEffectHooks() { return &kD3DXEffects; }

const EffectHooks* SetEffectHooks(const EffectHooks* hooks) {
  const EffectHooks* before = installed;
  installed = hooks;
  return before;
}

const EffectHooks* CurrentEffectHooks() { return installed; }

void EffectRef::Reset() {
  if (p_ && installed && installed->release) installed->release(p_);
  p_ = nullptr;
}

void EffectRef::AddRef() {
  if (p_ && installed && installed->addRef) installed->addRef(p_);
}
