// A real device on a hidden SDL window (offscreen driver, llvmpipe) for fixtures that
// draw and read pixels back.
#pragma once

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/gl_device.h"
#include "platform/win32/sdl_window.h"
#include "tests/support/gl_required.h"

namespace sw_test {

inline int Channel(DWORD c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

// True when every channel of a and b differs by at most tolerance.
inline bool Near(DWORD a, DWORD b, int tolerance = 2) {
  for (int s = 0; s < 32; s += 8)
    if (std::abs(Channel(a, s) - Channel(b, s)) > tolerance) return false;
  return true;
}

class OffscreenDeviceTest : public ::testing::Test {
 protected:
  // Makes a w x h hidden window and a device on it with FillWindowed's parameters; the
  // rest of pp is the caller's. Without an OpenGL context the test is skipped, or fails
  // in CI (tests/support/gl_required.h).
  // Callers return from SetUp when the test is skipped or failed afterwards.
  void OpenDevice(const char* title, UINT w, UINT h, D3DPRESENT_PARAMETERS& pp) {
    if (!(d3d_ = Direct3DCreate9(D3D_SDK_VERSION))) {
      SW_NO_GL_CONTEXT("no OpenGL context");
    }
    window_ = SDL_CreateWindow(title, 0, 0, static_cast<int>(w), static_cast<int>(h),
                               SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    FillWindowed(pp);
    ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, pp.hDeviceWindow,
                                 D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &dev_),
              D3D_OK);
    gl_ = sw::d3d9::AsGlDevice(dev_);
    ASSERT_NE(gl_, nullptr);
  }
  // Windowed presentation on the fixture's window with a D24S8 depth buffer; the back
  // buffer size and the rest are left as they are.
  void FillWindowed(D3DPRESENT_PARAMETERS& pp) const {
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_COPY;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    pp.hDeviceWindow = HwndFromSdlWindow(window_);
  }
  bool Opened() const { return !IsSkipped() && !HasFatalFailure(); }

  // Releases the device (which must then be gone), the window and the Direct3D object.
  void CloseDevice() {
    if (dev_) {
      EXPECT_EQ(dev_->Release(), 0u) << "something still holds a device object";
    }
    if (window_) SDL_DestroyWindow(window_);
    if (d3d_) d3d_->Release();
  }

  // The pixels of a surface (the back buffer when null), row 0 = top.
  std::vector<DWORD> Read(IDirect3DSurface9* surface = nullptr) {
    IDirect3DSurface9* s = surface;
    if (!s) dev_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &s);
    UINT w = 0, h = 0;
    std::vector<DWORD> px = gl_->ReadPixels(s, &w, &h);
    readWidth_ = w;
    if (!surface) s->Release();
    return px;
  }
  DWORD At(const std::vector<DWORD>& px, UINT x, UINT y) const { return px[y * readWidth_ + x]; }

  IDirect3D9* d3d_ = nullptr;
  SDL_Window* window_ = nullptr;
  IDirect3DDevice9* dev_ = nullptr;
  sw::d3d9::GlDevice* gl_ = nullptr;
  UINT readWidth_ = 0;
};

}  // namespace sw_test
