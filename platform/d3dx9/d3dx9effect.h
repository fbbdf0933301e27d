// ID3DXEffect over our own text effect format (see platform/d3dx9/README.md). Effects
// are made from text by D3DXCreateEffect; the caller chooses a technique, sets parameters
// by name and runs the passes around its draws:
//   fx->SetTechnique("Main"); fx->SetFloat("time", t);
//   fx->Begin(&passes, 0); for (i < passes) { fx->BeginPass(i); draw; fx->EndPass(); } fx->End();
// Handles are the name strings themselves (case-sensitive); an unknown name changes
// nothing and answers D3DERR_INVALIDCALL.
#pragma once

#include "platform/d3d9/d3d9.h"
#include "platform/d3dx9/d3dx9buffer.h"
#include "platform/d3dx9/d3dx9math.h"
#include "platform/d3dx9/image_record.h"  // D3DXERR_INVALIDDATA

using D3DXHANDLE = LPCSTR;

struct D3DXMACRO {
  LPCSTR Name;
  LPCSTR Definition;
};
// Include handlers and effect pools are accepted as arguments and never used.
struct ID3DXInclude;
struct ID3DXEffectPool;
using LPD3DXINCLUDE = ID3DXInclude*;
using LPD3DXEFFECTPOOL = ID3DXEffectPool*;

// Begin flags.
constexpr DWORD D3DXFX_DONOTSAVESTATE = 1;
constexpr DWORD D3DXFX_DONOTSAVESHADERSTATE = 2;
constexpr DWORD D3DXFX_DONOTSAVESAMPLERSTATE = 4;

struct ID3DXEffect : IUnknown {
  // {5A6B2E3C-1D4F-4E8A-9B7C-0E1F2A3B4C5D}
  static constexpr IID iid = {0x5A6B2E3C, 0x1D4F, 0x4E8A, {0x9B, 0x7C, 0x0E, 0x1F, 0x2A, 0x3B, 0x4C, 0x5D}};

  // The handle of a technique or top-level parameter (the effect's own copy of the name),
  // or NULL when there is none. `parent` must be NULL.
  virtual D3DXHANDLE GetTechniqueByName(LPCSTR name) = 0;
  virtual D3DXHANDLE GetParameterByName(D3DXHANDLE parent, LPCSTR name) = 0;
  virtual D3DXHANDLE GetCurrentTechnique() = 0;
  // Chooses the technique the next Begin runs; an unknown name keeps the current one.
  virtual HRESULT SetTechnique(D3DXHANDLE technique) = 0;

  // Parameter values. Values take effect at the next BeginPass or CommitChanges.
  // SetFloat sets the first float of a float parameter; SetFloatArray copies up to
  // `count` floats (as many as the parameter holds); SetVector copies up to four floats;
  // SetMatrix sets a float4x4 (row-vector convention, p' = p x M). A texture parameter
  // holds a reference to its texture; NULL samples as opaque black.
  virtual HRESULT SetFloat(D3DXHANDLE parameter, FLOAT value) = 0;
  virtual HRESULT SetFloatArray(D3DXHANDLE parameter, const FLOAT* values, UINT count) = 0;
  virtual HRESULT SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector) = 0;
  virtual HRESULT SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix) = 0;
  virtual HRESULT SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture) = 0;
  virtual HRESULT GetFloatArray(D3DXHANDLE parameter, FLOAT* values, UINT count) = 0;

  // Runs the current technique. Begin(&passes, 0) saves all device state and End
  // restores it; D3DXFX_DONOTSAVESTATE leaves the passes' states behind. BeginPass binds
  // the pass's program and sets its render and sampler states; draws until EndPass use
  // it (SetVertexShader(NULL) inside a pass keeps the pass's fragment stage).
  virtual HRESULT Begin(UINT* passes, DWORD flags) = 0;
  virtual HRESULT BeginPass(UINT pass) = 0;
  virtual HRESULT CommitChanges() = 0;
  virtual HRESULT EndPass() = 0;
  virtual HRESULT End() = 0;

  // Nothing of an effect depends on the device's default pool: both are no-ops that may
  // be called any number of times in any order.
  virtual HRESULT OnLostDevice() = 0;
  virtual HRESULT OnResetDevice() = 0;
  virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
};
using LPD3DXEFFECT = ID3DXEffect*;

// Makes an effect from our text format. HLSL source, a compiled binary effect (signature
// 0xFEFF0901), empty or damaged text fail with D3DXERR_INVALIDDATA; GLSL that does not
// compile fails with E_FAIL; *effect is then NULL and, when `errors` is given, it
// receives the reason as zero-terminated text. The effect holds a reference to the
// device. Defines, include handler, flags and pool are ignored.
HRESULT D3DXCreateEffect(IDirect3DDevice9* device, LPCVOID data, UINT size, const D3DXMACRO* defines,
                         LPD3DXINCLUDE include, DWORD flags, LPD3DXEFFECTPOOL pool,
                         ID3DXEffect** effect, ID3DXBuffer** errors);
