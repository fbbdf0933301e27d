// A real device on a hidden SDL window (offscreen driver, llvmpipe) and small helpers
// for drawing and reading pixels.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "tests/support/offscreen_device.h"

namespace sw::d3d9::testing {

// Pre-transformed textured vertex (28 bytes).
struct TlVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};
constexpr DWORD kTlFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

using sw_test::Channel;
using sw_test::Near;

MATCHER_P2(ColorNear, expected, tolerance, "") {
  if (Near(arg, expected, tolerance)) return true;
  *result_listener << std::hex << "0x" << arg << " vs 0x" << expected;
  return false;
}

class DeviceTest : public sw_test::OffscreenDeviceTest {
 protected:
  static constexpr UINT kW = 64, kH = 48;

  void SetUp() override {
    pp_ = {};
    OpenDevice("test", kW, kH, pp_);
  }
  void TearDown() override { CloseDevice(); }

  // A managed texture filled by fill(x, y) -> texel bytes written by the caller.
  template <class Fill>
  IDirect3DTexture9* MakeTexture(UINT w, UINT h, D3DFORMAT format, Fill fill) {
    IDirect3DTexture9* t = nullptr;
    EXPECT_EQ(dev_->CreateTexture(w, h, 1, 0, format, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
    if (!t) return nullptr;
    D3DLOCKED_RECT lr{};
    EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
    for (UINT y = 0; y < h; ++y)
      for (UINT x = 0; x < w; ++x) fill(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch, x, y);
    t->UnlockRect(0);
    return t;
  }
  IDirect3DTexture9* MakeArgb(UINT w, UINT h, DWORD (*f)(UINT, UINT), D3DFORMAT fmt = D3DFMT_A8R8G8B8) {
    return MakeTexture(w, h, fmt, [f](BYTE* row, UINT x, UINT y) {
      DWORD c = f(x, y);
      std::memcpy(row + x * 4, &c, 4);
    });
  }

  // A pre-transformed strip covering [x0,x1)x[y0,y1) in target pixels, uv 0..1.
  void DrawQuad(float x0, float y0, float x1, float y1, D3DCOLOR color = 0xFFFFFFFF,
                float u1 = 1.0f, float v1 = 1.0f) {
    // Corner order of the engine: bottom-left, top-left, bottom-right, top-right.
    TlVertex v[4] = {{x0 - 0.5f, y1 - 0.5f, 0.5f, 1.0f, color, 0, v1},
                     {x0 - 0.5f, y0 - 0.5f, 0.5f, 1.0f, color, 0, 0},
                     {x1 - 0.5f, y1 - 0.5f, 0.5f, 1.0f, color, u1, v1},
                     {x1 - 0.5f, y0 - 0.5f, 0.5f, 1.0f, color, u1, 0}};
    IDirect3DVertexBuffer9* vb = nullptr;
    ASSERT_EQ(dev_->CreateVertexBuffer(sizeof v, D3DUSAGE_WRITEONLY, kTlFvf, D3DPOOL_MANAGED, &vb,
                                       nullptr), D3D_OK);
    void* p = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
    std::memcpy(p, v, sizeof v);
    vb->Unlock();
    dev_->SetFVF(kTlFvf);
    dev_->SetStreamSource(0, vb, 0, sizeof(TlVertex));
    EXPECT_EQ(dev_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    dev_->SetStreamSource(0, nullptr, 0, 0);
    vb->Release();
  }

  // Draws vertices of any layout from a managed vertex buffer.
  template <class V>
  HRESULT DrawVertices(DWORD fvf, const std::vector<V>& v, D3DPRIMITIVETYPE type, UINT prims) {
    IDirect3DVertexBuffer9* vb = nullptr;
    const UINT bytes = static_cast<UINT>(v.size() * sizeof(V));
    if (FAILED(dev_->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, fvf, D3DPOOL_MANAGED, &vb,
                                        nullptr)))
      return E_FAIL;
    void* p = nullptr;
    vb->Lock(0, 0, &p, 0);
    std::memcpy(p, v.data(), bytes);
    vb->Unlock();
    dev_->SetFVF(fvf);
    dev_->SetStreamSource(0, vb, 0, sizeof(V));
    HRESULT hr = dev_->DrawPrimitive(type, 0, prims);
    dev_->SetStreamSource(0, nullptr, 0, 0);
    vb->Release();
    return hr;
  }

  // A render-target texture of the given size and its level surface (both owned by the
  // caller).
  void MakeTarget(UINT w, UINT h, IDirect3DTexture9** tex, IDirect3DSurface9** surface) {
    ASSERT_EQ(dev_->CreateTexture(w, h, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                  D3DPOOL_DEFAULT, tex, nullptr), D3D_OK);
    ASSERT_EQ((*tex)->GetSurfaceLevel(0, surface), D3D_OK);
  }

  D3DPRESENT_PARAMETERS pp_{};
};

// The device as most pixel tests draw with it: no lighting and no depth test.
class UnlitDeviceTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    if (!dev_) return;
    dev_->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev_->SetRenderState(D3DRS_ZENABLE, FALSE);
  }
};

}  // namespace sw::d3d9::testing
