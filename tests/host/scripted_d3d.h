// A scripted Direct3D object and device: adapters with chosen modes, accepted formats and
// creation results; devices that answer TestCooperativeLevel and Reset from a script and
// log what the host does with them.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/win32/com.h"

struct ScriptLog {
  std::vector<std::string> events;
  void Add(std::string e) { events.push_back(std::move(e)); }
};

class ScriptedDevice : public ComObject<IDirect3DDevice9> {
 public:
  ScriptedDevice(int id, ScriptLog* log) : id_(id), log_(log) {}

  std::deque<HRESULT> cooperativeLevels;  // answers, S_OK once empty
  HRESULT resetResult = S_OK;

  HRESULT TestCooperativeLevel() override {
    if (cooperativeLevels.empty()) return S_OK;
    const HRESULT hr = cooperativeLevels.front();
    cooperativeLevels.pop_front();
    return hr;
  }
  HRESULT Reset(D3DPRESENT_PARAMETERS*) override {
    Log("reset");
    return resetResult;
  }
  HRESULT Present(const RECT*, const RECT*, HWND, const void*) override {
    Log("present");
    return S_OK;
  }
  HRESULT Clear(DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD) override {
    Log("clear");
    return S_OK;
  }
  HRESULT GetBackBuffer(UINT, UINT, D3DBACKBUFFER_TYPE, IDirect3DSurface9** s) override {
    *s = nullptr;
    return D3DERR_INVALIDCALL;
  }
  HRESULT BeginScene() override { return S_OK; }
  HRESULT EndScene() override { return S_OK; }

  UINT GetAvailableTextureMem() override { return 0; }
  HRESULT GetDirect3D(IDirect3D9**) override { return E_NOTIMPL; }
  HRESULT GetDeviceCaps(D3DCAPS9*) override { return E_NOTIMPL; }
  HRESULT GetDisplayMode(UINT, D3DDISPLAYMODE*) override { return E_NOTIMPL; }
  HRESULT CreateTexture(UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DTexture9**, HANDLE*) override { return E_NOTIMPL; }
  HRESULT CreateVertexBuffer(UINT, DWORD, DWORD, D3DPOOL, IDirect3DVertexBuffer9**, HANDLE*) override { return E_NOTIMPL; }
  HRESULT CreateIndexBuffer(UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DIndexBuffer9**, HANDLE*) override { return E_NOTIMPL; }
  HRESULT GetRenderTargetData(IDirect3DSurface9*, IDirect3DSurface9*) override { return E_NOTIMPL; }
  HRESULT SetRenderTarget(DWORD, IDirect3DSurface9*) override { return E_NOTIMPL; }
  HRESULT GetRenderTarget(DWORD, IDirect3DSurface9**) override { return E_NOTIMPL; }
  HRESULT SetDepthStencilSurface(IDirect3DSurface9*) override { return E_NOTIMPL; }
  HRESULT GetDepthStencilSurface(IDirect3DSurface9**) override { return E_NOTIMPL; }
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) override { return E_NOTIMPL; }
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE, D3DMATRIX*) override { return E_NOTIMPL; }
  HRESULT SetViewport(const D3DVIEWPORT9*) override { return E_NOTIMPL; }
  HRESULT GetViewport(D3DVIEWPORT9*) override { return E_NOTIMPL; }
  HRESULT SetMaterial(const D3DMATERIAL9*) override { return E_NOTIMPL; }
  HRESULT GetMaterial(D3DMATERIAL9*) override { return E_NOTIMPL; }
  HRESULT SetLight(DWORD, const D3DLIGHT9*) override { return E_NOTIMPL; }
  HRESULT GetLight(DWORD, D3DLIGHT9*) override { return E_NOTIMPL; }
  HRESULT LightEnable(DWORD, BOOL) override { return E_NOTIMPL; }
  HRESULT GetLightEnable(DWORD, BOOL*) override { return E_NOTIMPL; }
  HRESULT SetRenderState(D3DRENDERSTATETYPE, DWORD) override { return E_NOTIMPL; }
  HRESULT GetRenderState(D3DRENDERSTATETYPE, DWORD*) override { return E_NOTIMPL; }
  HRESULT GetTexture(DWORD, IDirect3DBaseTexture9**) override { return E_NOTIMPL; }
  HRESULT SetTexture(DWORD, IDirect3DBaseTexture9*) override { return E_NOTIMPL; }
  HRESULT GetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD*) override { return E_NOTIMPL; }
  HRESULT SetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD) override { return E_NOTIMPL; }
  HRESULT GetSamplerState(DWORD, D3DSAMPLERSTATETYPE, DWORD*) override { return E_NOTIMPL; }
  HRESULT SetSamplerState(DWORD, D3DSAMPLERSTATETYPE, DWORD) override { return E_NOTIMPL; }
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE, UINT, UINT) override { return E_NOTIMPL; }
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE, INT, UINT, UINT, UINT, UINT) override { return E_NOTIMPL; }
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE, UINT, const void*, UINT) override { return E_NOTIMPL; }
  HRESULT SetFVF(DWORD) override { return E_NOTIMPL; }
  HRESULT GetFVF(DWORD*) override { return E_NOTIMPL; }
  HRESULT SetVertexShader(IDirect3DVertexShader9*) override { return E_NOTIMPL; }
  HRESULT GetVertexShader(IDirect3DVertexShader9**) override { return E_NOTIMPL; }
  HRESULT SetPixelShader(IDirect3DPixelShader9*) override { return E_NOTIMPL; }
  HRESULT GetPixelShader(IDirect3DPixelShader9**) override { return E_NOTIMPL; }
  HRESULT SetStreamSource(UINT, IDirect3DVertexBuffer9*, UINT, UINT) override { return E_NOTIMPL; }
  HRESULT GetStreamSource(UINT, IDirect3DVertexBuffer9**, UINT*, UINT*) override { return E_NOTIMPL; }
  HRESULT SetIndices(IDirect3DIndexBuffer9*) override { return E_NOTIMPL; }
  HRESULT GetIndices(IDirect3DIndexBuffer9**) override { return E_NOTIMPL; }

  ~ScriptedDevice() override { Log("released"); }

 private:
  void Log(const char* what) { log_->Add(what + std::string(" ") + std::to_string(id_)); }
  int id_;
  ScriptLog* log_;
};

struct ScriptedAdapter {
  D3DDISPLAYMODE desktop{1024, 768, 60, D3DFMT_X8R8G8B8};
  std::vector<D3DDISPLAYMODE> modes;         // listed for D3DFMT_X8R8G8B8
  std::vector<D3DFORMAT> halFormats{D3DFMT_X8R8G8B8};  // CheckDeviceType accepts these
  std::vector<D3DFORMAT> swFormats;
  DWORD devCaps = 0;
  HMONITOR monitor = nullptr;
  char description[64] = "Scripted adapter";
};

class ScriptedDirect3D : public ComObject<IDirect3D9> {
 public:
  explicit ScriptedDirect3D(ScriptLog* log) : log_(log) {}

  std::vector<ScriptedAdapter> adapters;
  // Decides CreateDevice; S_OK by default.
  std::function<HRESULT(UINT adapter, const D3DPRESENT_PARAMETERS&)> createResult;
  std::vector<ScriptedDevice*> devices;  // every device made, in order (not owned)
  std::vector<D3DPRESENT_PARAMETERS> attempts;

  UINT GetAdapterCount() override { return static_cast<UINT>(adapters.size()); }
  HRESULT GetAdapterIdentifier(UINT a, DWORD, D3DADAPTER_IDENTIFIER9* id) override {
    *id = D3DADAPTER_IDENTIFIER9{};
    std::snprintf(id->Description, sizeof id->Description, "%s", adapters[a].description);
    id->DeviceIdentifier = GUID{0x11223344, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, static_cast<BYTE>(a)}};
    return S_OK;
  }
  UINT GetAdapterModeCount(UINT a, D3DFORMAT f) override {
    return f == D3DFMT_X8R8G8B8 ? static_cast<UINT>(adapters[a].modes.size()) : 0;
  }
  HRESULT EnumAdapterModes(UINT a, D3DFORMAT, UINT i, D3DDISPLAYMODE* m) override {
    if (i >= adapters[a].modes.size()) return D3DERR_INVALIDCALL;
    *m = adapters[a].modes[i];
    return S_OK;
  }
  HRESULT GetAdapterDisplayMode(UINT a, D3DDISPLAYMODE* m) override {
    *m = adapters[a].desktop;
    return S_OK;
  }
  HRESULT CheckDeviceType(UINT a, D3DDEVTYPE type, D3DFORMAT, D3DFORMAT back, BOOL) override {
    const auto& list = type == D3DDEVTYPE_HAL ? adapters[a].halFormats : adapters[a].swFormats;
    for (D3DFORMAT f : list)
      if (f == back) return S_OK;
    return D3DERR_NOTAVAILABLE;
  }
  HRESULT CheckDeviceFormat(UINT, D3DDEVTYPE, D3DFORMAT, DWORD, D3DRESOURCETYPE, D3DFORMAT check) override {
    return check == D3DFMT_D16 || check == D3DFMT_D24S8 || check == D3DFMT_V8U8 ? S_OK : D3DERR_NOTAVAILABLE;
  }
  HRESULT CheckDeviceMultiSampleType(UINT, D3DDEVTYPE, D3DFORMAT, BOOL, D3DMULTISAMPLE_TYPE, DWORD*) override {
    return D3DERR_NOTAVAILABLE;
  }
  HRESULT CheckDepthStencilMatch(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, D3DFORMAT) override { return S_OK; }
  HRESULT GetDeviceCaps(UINT a, D3DDEVTYPE type, D3DCAPS9* caps) override {
    *caps = D3DCAPS9{};
    caps->DeviceType = type;
    caps->AdapterOrdinal = a;
    caps->DevCaps = adapters[a].devCaps;
    return S_OK;
  }
  HMONITOR GetAdapterMonitor(UINT a) override { return adapters[a].monitor; }
  HRESULT CreateDevice(UINT a, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS* pp,
                       IDirect3DDevice9** device) override {
    attempts.push_back(*pp);
    const HRESULT hr = createResult ? createResult(a, *pp) : S_OK;
    if (FAILED(hr)) {
      *device = nullptr;
      return hr;
    }
    auto* d = new ScriptedDevice(static_cast<int>(devices.size()), log_);
    devices.push_back(d);
    *device = d;
    return S_OK;
  }

 private:
  ScriptLog* log_;
};
