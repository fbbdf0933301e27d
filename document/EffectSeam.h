// How the resource manager makes and handles effects: by default through our D3DX effect
// layer (D3DXCreateEffect and ID3DXEffect); a test may install operations of its own, and
// with none installed no effect is made (a link then has no effect, as for a file that
// does not compile).
#pragma once

#include "platform/d3d9/d3d9.h"

struct ID3DXEffect;

struct EffectHooks {
  // Makes an effect from source or compiled bytes (a null effect on failure).
  HRESULT (*create)(IDirect3DDevice9* device, const void* data, UINT size, ID3DXEffect** effect);
  void (*addRef)(ID3DXEffect* effect);
  void (*release)(ID3DXEffect* effect);
  void (*onLostDevice)(ID3DXEffect* effect);
  void (*onResetDevice)(ID3DXEffect* effect);
};

// The operations over our D3DX effect layer, installed at start.
const EffectHooks* D3DXEffectHooks();
// Installs the operations (null: none); returns the ones installed before.
const EffectHooks* SetEffectHooks(const EffectHooks* hooks);
const EffectHooks* CurrentEffectHooks();

// One counted effect reference, released through the installed hooks.
class EffectRef {
 public:
  EffectRef() = default;
  // Takes over a reference the caller owns.
  explicit EffectRef(ID3DXEffect* effect) : p_(effect) {}
  EffectRef(const EffectRef& o) : p_(o.p_) { AddRef(); }
  EffectRef(EffectRef&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  EffectRef& operator=(EffectRef o) noexcept {
    ID3DXEffect* t = p_;
    p_ = o.p_;
    o.p_ = t;
    return *this;
  }
  ~EffectRef() { Reset(); }
  void Reset();
  ID3DXEffect* Get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  void AddRef();
  ID3DXEffect* p_ = nullptr;
};
