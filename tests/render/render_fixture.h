// A real device on a hidden SDL window (offscreen driver, llvmpipe) made current for the
// engine's drawing code, with pixel read-back.
#pragma once

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/gl_device.h"
#include "platform/win32/sdl_window.h"
#include "render/CurrentDevice.h"

namespace render_test {

inline int Channel(DWORD c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }
inline bool Near(DWORD a, DWORD b, int tolerance = 2) {
  for (int s = 0; s < 32; s += 8)
    if (std::abs(Channel(a, s) - Channel(b, s)) > tolerance) return false;
  return true;
}
// Opaque colour without caring for the target's alpha channel.
inline DWORD Rgb(DWORD c) { return c & 0x00FFFFFF; }

inline ULONG Refs(IUnknown* o) {
  o->AddRef();
  return o->Release();
}

// W x H back buffer.
template <UINT W, UINT H>
class DeviceFixture : public ::testing::Test {
 protected:
  static constexpr UINT kW = W, kH = H;

  void SetUp() override {
    if (!EnsureSdlVideo() || !(d3d_ = Direct3DCreate9(D3D_SDK_VERSION)))
      GTEST_SKIP() << "no OpenGL context";
    window_ = SDL_CreateWindow("render", 0, 0, W, H, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = W;
    pp.BackBufferHeight = H;
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_COPY;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    pp.hDeviceWindow = HwndFromSdlWindow(window_);
    ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, pp.hDeviceWindow,
                                 D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &dev_),
              D3D_OK);
    gl_ = sw::d3d9::AsGlDevice(dev_);
    ASSERT_NE(gl_, nullptr);
    CurrentDevice = dev_;
    // The 2D drawing state the engine works in.
    dev_->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev_->SetRenderState(D3DRS_ZENABLE, FALSE);
    dev_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    dev_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  }

  void TearDown() override {
    CurrentDevice = nullptr;
    if (dev_) {
      dev_->SetTexture(0, nullptr);
      dev_->SetStreamSource(0, nullptr, 0, 0);
      dev_->SetIndices(nullptr);
      EXPECT_EQ(dev_->Release(), 0u) << "something still holds a device object";
    }
    if (window_) SDL_DestroyWindow(window_);
    if (d3d_) d3d_->Release();
  }

  // Pixels of a surface (the back buffer when null), row 0 = top.
  std::vector<DWORD> Read(IDirect3DSurface9* surface = nullptr) {
    IDirect3DSurface9* s = surface;
    if (!s) dev_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &s);
    UINT w = 0, h = 0;
    std::vector<DWORD> px = gl_->ReadPixels(s, &w, &h);
    readWidth_ = w;
    if (!surface) s->Release();
    return px;
  }
  std::vector<DWORD> ReadTexture(IDirect3DTexture9* t) {
    IDirect3DSurface9* s = nullptr;
    t->GetSurfaceLevel(0, &s);
    auto px = Read(s);
    s->Release();
    return px;
  }
  DWORD At(const std::vector<DWORD>& px, UINT x, UINT y) const { return px[y * readWidth_ + x]; }

  // A managed A8R8G8B8 texture filled by f(x, y).
  template <class F>
  IDirect3DTexture9* MakeTexture(UINT w, UINT h, F f) {
    IDirect3DTexture9* t = nullptr;
    EXPECT_EQ(dev_->CreateTexture(w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr),
              D3D_OK);
    if (!t) return nullptr;
    D3DLOCKED_RECT lr{};
    t->LockRect(0, &lr, nullptr, 0);
    for (UINT y = 0; y < h; ++y)
      for (UINT x = 0; x < w; ++x) {
        DWORD c = f(x, y);
        std::memcpy(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch + x * 4, &c, 4);
      }
    t->UnlockRect(0);
    return t;
  }

  IDirect3D9* d3d_ = nullptr;
  SDL_Window* window_ = nullptr;
  IDirect3DDevice9* dev_ = nullptr;
  sw::d3d9::GlDevice* gl_ = nullptr;
  UINT readWidth_ = 0;
};

}  // namespace render_test
