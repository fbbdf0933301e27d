// The Direct3D object: adapters (one per display), their modes and capabilities, format
// checks and device creation.
#include <SDL2/SDL.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/gl_device.h"
#include "platform/ui/wingdi.h"
#include "platform/d3d9/gl_runtime.h"
#include "platform/seams.h"
#include "platform/win32/display_layout.h"
#include "platform/win32/sdl_window.h"
#include "platform/log.h"

namespace sw::d3d9 {

namespace {

struct Adapter {
  std::string name;
  D3DDISPLAYMODE desktop{};
  std::vector<D3DDISPLAYMODE> modes;
};

D3DFORMAT FormatOfSdl(Uint32 f) {
  switch (f) {
    case SDL_PIXELFORMAT_RGB888:
    case SDL_PIXELFORMAT_ARGB8888:
    case SDL_PIXELFORMAT_BGR888:
    case SDL_PIXELFORMAT_RGBX8888: return D3DFMT_X8R8G8B8;
    case SDL_PIXELFORMAT_RGB565: return D3DFMT_R5G6B5;
    default: return SDL_BITSPERPIXEL(f) >= 24 ? D3DFMT_X8R8G8B8 : D3DFMT_UNKNOWN;
  }
}

std::vector<Adapter> FindAdapters() {
  std::vector<Adapter> out;
  if (auto layout = sw::seams::Displays()) {
    for (size_t i = 0; i < layout->size(); ++i) {
      const DisplayRect& r = (*layout)[i];
      Adapter a;
      a.name = "Virtual display " + std::to_string(i + 1);
      a.desktop = {static_cast<UINT>(r.width), static_cast<UINT>(r.height), 60, D3DFMT_X8R8G8B8};
      a.modes.push_back(a.desktop);
      out.push_back(a);
    }
    return out;
  }
  const int n = SDL_GetNumVideoDisplays();
  for (int i = 0; i < n; ++i) {
    Adapter a;
    const char* name = SDL_GetDisplayName(i);
    a.name = name ? name : "Display " + std::to_string(i + 1);
    SDL_DisplayMode m{};
    if (SDL_GetDesktopDisplayMode(i, &m) == 0) {
      D3DFORMAT f = FormatOfSdl(m.format);
      a.desktop = {static_cast<UINT>(m.w), static_cast<UINT>(m.h),
                   static_cast<UINT>(m.refresh_rate), f == D3DFMT_UNKNOWN ? D3DFMT_X8R8G8B8 : f};
    }
    const int count = SDL_GetNumDisplayModes(i);
    for (int k = 0; k < count; ++k) {
      if (SDL_GetDisplayMode(i, k, &m) != 0) continue;
      const D3DFORMAT f = FormatOfSdl(m.format);
      if (f == D3DFMT_UNKNOWN) continue;
      a.modes.push_back({static_cast<UINT>(m.w), static_cast<UINT>(m.h),
                         static_cast<UINT>(m.refresh_rate), f});
    }
    if (a.modes.empty() && a.desktop.Width) a.modes.push_back(a.desktop);
    out.push_back(a);
  }
  return out;
}

// 64-bit FNV-1a.
uint64_t Fnv(const std::string& s, uint64_t h) {
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

bool IsBackBufferFormat(D3DFORMAT f) { return f == D3DFMT_X8R8G8B8 || f == D3DFMT_A8R8G8B8; }

std::atomic<int> g_deviceCount{0};

class GlDirect3D final : public ComObject<IDirect3D9> {
 public:
  explicit GlDirect3D(std::shared_ptr<GlRuntime> runtime)
      : runtime_(std::move(runtime)), adapters_(FindAdapters()) {}
  ~GlDirect3D() override { runtime_->MakeCurrentAny(); }

  UINT GetAdapterCount() override { return static_cast<UINT>(adapters_.size()); }

  HRESULT GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER9* id) override {
    if (!id || adapter >= adapters_.size()) return D3DERR_INVALIDCALL;
    runtime_->MakeCurrentAny();
    std::memset(id, 0, sizeof *id);
    const std::string renderer = runtime_->renderer();
    const std::string vendor = runtime_->vendor();
    const std::string& display = adapters_[adapter].name;
    std::snprintf(id->Driver, sizeof id->Driver, "OpenGL %s", vendor.c_str());
    std::snprintf(id->Description, sizeof id->Description, "%s (%s)", renderer.c_str(),
                  display.c_str());
    std::snprintf(id->DeviceName, sizeof id->DeviceName, "\\\\.\\DISPLAY%u", adapter + 1);
    // Stable across runs, so that settings stored per screen stay meaningful.
    const std::string all = vendor + '\n' + renderer + '\n' + display;
    const uint64_t a = Fnv(all, 1469598103934665603ull);
    const uint64_t b = Fnv(all, a ^ 0x9E3779B97F4A7C15ull);
    id->DeviceIdentifier.Data1 = static_cast<DWORD>(a >> 32);
    id->DeviceIdentifier.Data2 = static_cast<WORD>(a >> 16);
    id->DeviceIdentifier.Data3 = static_cast<WORD>(a);
    for (int i = 0; i < 8; ++i) id->DeviceIdentifier.Data4[i] = static_cast<BYTE>(b >> (8 * i));
    id->WHQLLevel = 1;
    return D3D_OK;
  }

  UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override {
    if (adapter >= adapters_.size()) return 0;
    UINT n = 0;
    for (const auto& m : adapters_[adapter].modes) n += m.Format == format;
    return n;
  }

  HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* out) override {
    if (!out || adapter >= adapters_.size()) return D3DERR_INVALIDCALL;
    for (const auto& m : adapters_[adapter].modes) {
      if (m.Format != format) continue;
      if (mode-- == 0) {
        *out = m;
        return D3D_OK;
      }
    }
    return D3DERR_INVALIDCALL;
  }

  HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override {
    if (!mode || adapter >= adapters_.size()) return D3DERR_INVALIDCALL;
    *mode = adapters_[adapter].desktop;
    return D3D_OK;
  }

  HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT display, D3DFORMAT backBuffer,
                          BOOL windowed) override {
    if (adapter >= adapters_.size()) return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
    if (display != D3DFMT_X8R8G8B8) return D3DERR_NOTAVAILABLE;
    if (windowed && backBuffer == D3DFMT_UNKNOWN) return D3D_OK;
    return IsBackBufferFormat(backBuffer) ? D3D_OK : D3DERR_NOTAVAILABLE;
  }

  HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT, DWORD usage,
                            D3DRESOURCETYPE resourceType, D3DFORMAT format) override {
    if (adapter >= adapters_.size()) return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
    if (usage & D3DUSAGE_DEPTHSTENCIL) return IsDepthFormat(format) ? D3D_OK : D3DERR_NOTAVAILABLE;
    if (resourceType != D3DRTYPE_TEXTURE && resourceType != D3DRTYPE_SURFACE)
      return D3DERR_NOTAVAILABLE;
    runtime_->MakeCurrentAny();
    const GlFormat* f = FindGlFormat(format);
    if (!f) return D3DERR_NOTAVAILABLE;
    if ((usage & D3DUSAGE_RENDERTARGET) && !f->renderTarget) return D3DERR_NOTAVAILABLE;
    return D3D_OK;
  }

  HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT, BOOL,
                                     D3DMULTISAMPLE_TYPE ms, DWORD* quality) override {
    if (adapter >= adapters_.size()) return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL || ms != D3DMULTISAMPLE_NONE) return D3DERR_NOTAVAILABLE;
    if (quality) *quality = 1;
    return D3D_OK;
  }

  HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT, D3DFORMAT target,
                                 D3DFORMAT depth) override {
    if (adapter >= adapters_.size()) return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
    return IsDepthFormat(depth) && IsBackBufferFormat(target) ? D3D_OK : D3DERR_NOTAVAILABLE;
  }

  HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override {
    if (!caps || adapter >= adapters_.size()) return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
    std::memset(caps, 0, sizeof *caps);
    caps->DeviceType = D3DDEVTYPE_HAL;
    caps->AdapterOrdinal = adapter;
    caps->PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
    caps->DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE |
                    D3DDEVCAPS_HWRASTERIZATION | D3DDEVCAPS_DRAWPRIMITIVES2EX |
                    D3DDEVCAPS_TEXTUREVIDEOMEMORY | D3DDEVCAPS_DRAWPRIMTLVERTEX |
                    D3DDEVCAPS_CANRENDERAFTERFLIP;
    caps->RasterCaps = D3DPRASTERCAPS_SCISSORTEST;
    caps->TextureOpCaps = D3DTEXOPCAPS_DISABLE | D3DTEXOPCAPS_SELECTARG1 |
                          D3DTEXOPCAPS_SELECTARG2 | D3DTEXOPCAPS_MODULATE |
                          D3DTEXOPCAPS_MODULATE2X | D3DTEXOPCAPS_MODULATE4X | D3DTEXOPCAPS_ADD |
                          D3DTEXOPCAPS_BUMPENVMAP;
    caps->MaxTextureWidth = caps->MaxTextureHeight = 8192;
    caps->MaxTextureAspectRatio = 8192;
    caps->MaxAnisotropy = 1;
    caps->MaxTextureBlendStages = 2;
    caps->MaxSimultaneousTextures = 2;
    caps->MaxActiveLights = 1;
    caps->MaxPointSize = 64.0f;
    caps->MaxPrimitiveCount = 0xFFFFF;
    caps->MaxVertexIndex = 0xFFFFFF;
    caps->MaxStreams = 1;
    caps->MaxStreamStride = 255;
    caps->VertexShaderVersion = 0xFFFE0200;
    caps->PixelShaderVersion = 0xFFFF0200;
    caps->MasterAdapterOrdinal = adapter;
    caps->NumberOfAdaptersInGroup = 1;
    caps->NumSimultaneousRTs = 1;
    return D3D_OK;
  }

  HMONITOR GetAdapterMonitor(UINT adapter) override {
    if (adapter >= adapters_.size()) return nullptr;
    return reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(adapter) + 1);
  }

  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus, DWORD,
                       D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) override {
    if (!device) return D3DERR_INVALIDCALL;
    *device = nullptr;
    if (!params || adapter >= adapters_.size()) return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
    if (params->BackBufferCount > 1 || params->MultiSampleType != D3DMULTISAMPLE_NONE)
      return D3DERR_INVALIDCALL;
    HWND hwnd = params->hDeviceWindow ? params->hDeviceWindow : focus;
    SDL_Window* window = SdlWindowFromHwnd(hwnd);
    if (!window || !(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL)) {
      sw::Log(sw::LogLevel::kError, "Direct3D: CreateDevice needs a window of ours made for OpenGL");
      return D3DERR_INVALIDCALL;
    }
    auto* dev = new GlDevice(runtime_, this, adapter, window, *params, g_deviceCount.load());
    if (!dev->ok()) {
      dev->Release();
      return D3DERR_NOTAVAILABLE;
    }
    ++g_deviceCount;
    // The device's picture now owns the window: painting stays off it.
    SetWindowOwnedByDevice(hwnd, true);
    IDirect3DSurface9* bb = nullptr;
    if (SUCCEEDED(dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb))) {
      D3DSURFACE_DESC d;
      bb->GetDesc(&d);
      params->BackBufferWidth = d.Width;
      params->BackBufferHeight = d.Height;
      params->BackBufferFormat = d.Format;
      if (params->BackBufferCount == 0) params->BackBufferCount = 1;
      bb->Release();
    }
    *device = dev;
    return D3D_OK;
  }

 private:
  std::shared_ptr<GlRuntime> runtime_;
  std::vector<Adapter> adapters_;
};

}  // namespace

}  // namespace sw::d3d9

IDirect3D9* Direct3DCreate9(UINT sdkVersion) {
  if (sdkVersion != D3D_SDK_VERSION) return nullptr;
  auto runtime = sw::d3d9::GlRuntime::Get();
  if (!runtime) return nullptr;
  return new sw::d3d9::GlDirect3D(std::move(runtime));
}
