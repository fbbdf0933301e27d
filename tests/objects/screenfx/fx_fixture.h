// Doubles for screen-effect tests without a device: an effect that records every call it
// gets, a light whose picture size and scene texture the test chooses and whose effect
// draws are recorded, and effect hooks that make recording effects for the manager.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/EffectSeam.h"
#include "platform/d3dx9/d3dx9effect.h"
#include "platform/win32/com.h"
#include "slides/DS_2D_Light.h"

namespace fxtest {

struct EffectCall {
  std::string op;  // "technique", "float", "floats", "texture"
  std::string name;
  std::vector<float> values;
  const void* texture = nullptr;
};

class RecordingEffect : public ComObject<ID3DXEffect> {
 public:
  std::vector<EffectCall> calls;
  // The techniques it has: those of the shipped screen effects and the fire.
  std::vector<const char*> techniques{"Main", "MainFX", "CopyBackground"};

  // The floats last set for a parameter (empty when never set).
  std::vector<float> Floats(const std::string& name) const {
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
      if (it->name == name && (it->op == "float" || it->op == "floats")) return it->values;
    return {};
  }
  float Float(const std::string& name) const {
    auto v = Floats(name);
    return v.empty() ? -12345.0f : v[0];
  }
  const void* Texture(const std::string& name) const {
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
      if (it->op == "texture" && it->name == name) return it->texture;
    return reinterpret_cast<const void*>(1);
  }
  std::string Technique() const {
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
      if (it->op == "technique") return it->name;
    return "";
  }
  // The names in call order.
  std::vector<std::string> Names() const {
    std::vector<std::string> n;
    for (const auto& c : calls) n.push_back(c.name);
    return n;
  }

  D3DXHANDLE GetTechniqueByName(LPCSTR name) override {
    for (const char* t : techniques)
      if (name && std::strcmp(name, t) == 0) return t;
    return nullptr;
  }
  D3DXHANDLE GetParameterByName(D3DXHANDLE, LPCSTR) override { return nullptr; }
  D3DXHANDLE GetCurrentTechnique() override { return nullptr; }
  HRESULT SetTechnique(D3DXHANDLE t) override {
    const HRESULT logged = Log({"technique", t, {}, nullptr});
    return GetTechniqueByName(t) ? logged : D3DERR_INVALIDCALL;
  }
  HRESULT SetFloat(D3DXHANDLE p, FLOAT v) override { return Log({"float", p, {v}, nullptr}); }
  HRESULT SetFloatArray(D3DXHANDLE p, const FLOAT* v, UINT n) override {
    return Log({"floats", p, std::vector<float>(v, v + n), nullptr});
  }
  HRESULT SetVector(D3DXHANDLE p, const D3DXVECTOR4* v) override {
    return Log({"floats", p, {v->x, v->y, v->z, v->w}, nullptr});
  }
  HRESULT SetMatrix(D3DXHANDLE p, const D3DXMATRIX*) override { return Log({"matrix", p, {}, nullptr}); }
  HRESULT SetTexture(D3DXHANDLE p, IDirect3DBaseTexture9* t) override { return Log({"texture", p, {}, t}); }
  HRESULT GetFloatArray(D3DXHANDLE, FLOAT*, UINT) override { return E_NOTIMPL; }
  HRESULT Begin(UINT* passes, DWORD) override {
    if (passes) *passes = 1;
    return S_OK;
  }
  HRESULT BeginPass(UINT) override { return S_OK; }
  HRESULT CommitChanges() override { return S_OK; }
  HRESULT EndPass() override { return S_OK; }
  HRESULT End() override { return S_OK; }
  HRESULT OnLostDevice() override { return S_OK; }
  HRESULT OnResetDevice() override { return S_OK; }
  HRESULT GetDevice(IDirect3DDevice9** d) override {
    *d = nullptr;
    return E_NOTIMPL;
  }

 private:
  HRESULT Log(EffectCall c) {
    calls.push_back(std::move(c));
    return S_OK;
  }
};

// Effect hooks whose create makes a recording effect for any data.
inline const EffectHooks* RecordingHooks() {
  static const EffectHooks hooks = {
      [](IDirect3DDevice9*, const void*, UINT, ID3DXEffect** e) {
        *e = new RecordingEffect;
        return S_OK;
      },
      [](ID3DXEffect* e) { e->AddRef(); },
      [](ID3DXEffect* e) { e->Release(); },
      [](ID3DXEffect*) {},
      [](ID3DXEffect*) {},
  };
  return &hooks;
}

inline RecordingEffect* Recorder(ID3DXEffect* e) { return static_cast<RecordingEffect*>(e); }

// A light of a chosen picture size whose scene texture is a marker pointer (never
// dereferenced); effect draws are recorded.
class ProbeLight : public DS_2D_Light {
 public:
  UINT width = 800, height = 600;
  IDirect3DTexture9* marker = reinterpret_cast<IDirect3DTexture9*>(0x5C3E);
  struct Draw {
    const void* mesh;
    ID3DXEffect* effect;
  };
  std::vector<Draw> draws;

  UINT GetImageWidth() override { return width; }
  UINT GetImageHeight() override { return height; }
  IDirect3DTexture9* const* GetSceneTexture() override { return &marker; }
  void RenderVertexMeshFx(const DS_SimpleMesh<DX_V::PT>& mesh, ID3DXEffect* effect,
                          const TextureRowSpan* = nullptr) override {
    draws.push_back({&mesh, effect});
  }
};

}  // namespace fxtest
