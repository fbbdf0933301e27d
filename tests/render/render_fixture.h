// A real device on a hidden SDL window (offscreen driver, llvmpipe) made current for the
// engine's drawing code, with pixel read-back.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "tests/support/offscreen_device.h"
#include "render/CurrentDevice.h"

namespace render_test {

using sw_test::Channel;
using sw_test::Near;
// Opaque colour without caring for the target's alpha channel.
inline DWORD Rgb(DWORD c) { return c & 0x00FFFFFF; }

inline ULONG Refs(IUnknown* o) {
  o->AddRef();
  return o->Release();
}

// W x H back buffer.
template <UINT W, UINT H>
class DeviceFixture : public sw_test::OffscreenDeviceTest {
 protected:
  static constexpr UINT kW = W, kH = H;

  void SetUp() override {
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = W;
    pp.BackBufferHeight = H;
    OpenDevice("render", W, H, pp);
    if (!Opened()) return;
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
    }
    CloseDevice();
  }

  // Resets the device windowed at the fixture's size, as after a lost device.
  HRESULT ResetWindowed() {
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = W;
    pp.BackBufferHeight = H;
    FillWindowed(pp);
    return dev_->Reset(&pp);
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
};

}  // namespace render_test
