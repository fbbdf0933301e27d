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
#include "tests/support/stub_device.h"

// An ordered, append-only list of events such as "present 0", which tests count or compare.
struct ScriptLog {
  std::vector<std::string> events;
  void Add(std::string e) { events.push_back(std::move(e)); }
};

// A device whose answers come from public fields and which logs each call with its id, so tests
// can tell which device acted.
class ScriptedDevice : public StubDevice {
 public:
  ScriptedDevice(int id, ScriptLog* log) : id_(id), log_(log) {}

  std::deque<HRESULT> cooperativeLevels;  // answers, S_OK once empty
  HRESULT resetResult = S_OK;

  // Each call uses up one queued answer: a queue of two failure codes fails the next two calls,
  // and every later call returns S_OK.
  HRESULT TestCooperativeLevel() override {
    if (cooperativeLevels.empty()) return S_OK;
    const HRESULT hr = cooperativeLevels.front();
    cooperativeLevels.pop_front();
    return hr;
  }
  // Logs every call and returns resetResult whatever the parameters, so a failing reset keeps
  // failing until the test changes the field.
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
  // Always fails and hands back a null surface, so any code that reads the back buffer takes its
  // failure path.
  HRESULT GetBackBuffer(UINT, UINT, D3DBACKBUFFER_TYPE, IDirect3DSurface9** s) override {
    *s = nullptr;
    return D3DERR_INVALIDCALL;
  }
  HRESULT BeginScene() override { return S_OK; }
  HRESULT EndScene() override { return S_OK; }

  // "released" is logged only here, so its count shows how many times this device was destroyed.
  ~ScriptedDevice() override { Log("released"); }

 private:
  // Builds events such as "present 2" for the device with id 2 on a call to Present.
  void Log(const char* what) { log_->Add(what + std::string(" ") + std::to_string(id_)); }
  int id_;
  ScriptLog* log_;
};

// One adapter as the scripted object reports it; by default it has a 1024x768 desktop, accepts
// X8R8G8B8 as a hardware back buffer, and lists no modes and no software formats.
struct ScriptedAdapter {
  D3DDISPLAYMODE desktop{1024, 768, 60, D3DFMT_X8R8G8B8};
  std::vector<D3DDISPLAYMODE> modes;         // listed for D3DFMT_X8R8G8B8
  std::vector<D3DFORMAT> halFormats{D3DFMT_X8R8G8B8};  // CheckDeviceType accepts these
  std::vector<D3DFORMAT> swFormats;
  DWORD devCaps = 0;
  DWORD textureOpCaps = D3DTEXOPCAPS_BUMPENVMAP;
  bool v8u8Textures = true;  // CheckDeviceFormat accepts V8U8 textures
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
  // Present parameters of every CreateDevice call, failed ones included, in call order.
  std::vector<D3DPRESENT_PARAMETERS> attempts;

  // Every method below indexes adapters[a] directly, so a must be below this count.
  UINT GetAdapterCount() override { return static_cast<UINT>(adapters.size()); }
  HRESULT GetAdapterIdentifier(UINT a, DWORD, D3DADAPTER_IDENTIFIER9* id) override {
    *id = D3DADAPTER_IDENTIFIER9{};
    std::snprintf(id->Description, sizeof id->Description, "%s", adapters[a].description);
    // Only the last byte of the identifier varies, and it is taken from the adapter index, so each
    // adapter keeps a distinct identifier across calls.
    id->DeviceIdentifier = GUID{0x11223344, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, static_cast<BYTE>(a)}};
    return S_OK;
  }
  UINT GetAdapterModeCount(UINT a, D3DFORMAT f) override {
    // Only X8R8G8B8 has modes; any other format reports zero.
    return f == D3DFMT_X8R8G8B8 ? static_cast<UINT>(adapters[a].modes.size()) : 0;
  }
  // The format is ignored, so every format enumerates the same list; an index past its end fails.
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
    // HAL devices are checked against halFormats and every other device type against swFormats;
    // only the back buffer format is compared.
    const auto& list = type == D3DDEVTYPE_HAL ? adapters[a].halFormats : adapters[a].swFormats;
    for (D3DFORMAT f : list)
      if (f == back) return S_OK;
    return D3DERR_NOTAVAILABLE;
  }
  HRESULT CheckDeviceFormat(UINT a, D3DDEVTYPE, D3DFORMAT, DWORD usage, D3DRESOURCETYPE type,
                            D3DFORMAT check) override {
    // V8U8 passes only as a plain texture with usage 0 while v8u8Textures is set; apart from V8U8,
    // only the D16 and D24S8 depth formats pass.
    if (check == D3DFMT_V8U8)
      return adapters[a].v8u8Textures && usage == 0 && type == D3DRTYPE_TEXTURE ? S_OK : D3DERR_NOTAVAILABLE;
    return check == D3DFMT_D16 || check == D3DFMT_D24S8 ? S_OK : D3DERR_NOTAVAILABLE;
  }
  HRESULT CheckDeviceMultiSampleType(UINT, D3DDEVTYPE, D3DFORMAT, BOOL, D3DMULTISAMPLE_TYPE, DWORD*) override {
    return D3DERR_NOTAVAILABLE;
  }
  HRESULT CheckDepthStencilMatch(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, D3DFORMAT) override { return S_OK; }
  // The caps start zeroed, so only the device type, ordinal, DevCaps and TextureOpCaps carry
  // values.
  HRESULT GetDeviceCaps(UINT a, D3DDEVTYPE type, D3DCAPS9* caps) override {
    *caps = D3DCAPS9{};
    caps->DeviceType = type;
    caps->AdapterOrdinal = a;
    caps->DevCaps = adapters[a].devCaps;
    caps->TextureOpCaps = adapters[a].textureOpCaps;
    return S_OK;
  }
  HMONITOR GetAdapterMonitor(UINT a) override { return adapters[a].monitor; }
  HRESULT CreateDevice(UINT a, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS* pp,
                       IDirect3DDevice9** device) override {
    // The attempt is recorded before the decision, so failed creations also appear in attempts.
    attempts.push_back(*pp);
    const HRESULT hr = createResult ? createResult(a, *pp) : S_OK;
    if (FAILED(hr)) {
      *device = nullptr;
      return hr;
    }
    // The id is the count of devices made so far: 0 for the first and 1 for the next, and it
    // matches the ids in the log events. The caller receives the pointer through *device, while
    // devices keeps only a raw copy.
    auto* d = new ScriptedDevice(static_cast<int>(devices.size()), log_);
    devices.push_back(d);
    *device = d;
    return S_OK;
  }

 private:
  ScriptLog* log_;
};
