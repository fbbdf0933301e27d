// Pictures loaded on two devices: the same bytes with the same arguments give one GL
// texture that both draw, counted once; a write, a device loss and either device going
// first leave each device drawing the pixels it should.
#include <SDL.h>

#include "platform/d3dx9/d3dx9.h"
#include "platform/win32/sdl_window.h"
#include "tests/platform/d3d9/d3d9_fixture.h"
#include "tests/platform/d3dx9/images/test_pictures.h"

namespace sw::d3d9::testing {
namespace {

constexpr UINT kSide = 8;  // the picture, a power of two: placed unscaled

DWORD Texel(UINT x, UINT y) { return 0xFF000000u | (200u << 16) | ((y * 30) << 8) | (x * 30); }
DWORD Inverted(UINT x, UINT y) { return Texel(x, y) ^ 0x00FFFFFFu; }

testpics::Bytes Picture(DWORD (*texel)(UINT, UINT)) {
  testpics::Bytes bgra;
  for (UINT y = 0; y < kSide; ++y)
    for (UINT x = 0; x < kSide; ++x) testpics::Put32(bgra, texel(x, y));
  return testpics::Png(kSide, kSide, bgra);
}

class SharedTextureTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    if (!Opened()) return;
    window2_ = SDL_CreateWindow("second", 0, 0, kW, kH, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window2_, nullptr);
    D3DPRESENT_PARAMETERS pp{};
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_COPY;
    pp.hDeviceWindow = HwndFromSdlWindow(window2_);
    ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, pp.hDeviceWindow, 0x40, &pp, &dev2_), D3D_OK);
    pp2_ = pp;
  }
  void TearDown() override {
    if (dev2_) {
      EXPECT_EQ(dev2_->Release(), 0u);
    }
    if (window2_) {
      ForgetSdlWindow(window2_);
      SDL_DestroyWindow(window2_);
    }
    DeviceTest::TearDown();
  }

  static IDirect3DTexture9* Load(IDirect3DDevice9* dev, const testpics::Bytes& bytes,
                                 D3DCOLOR colorKey = 0) {
    IDirect3DTexture9* t = nullptr;
    EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(dev, bytes.data(), static_cast<UINT>(bytes.size()),
                                                  D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN,
                                                  D3DPOOL_MANAGED, D3DX_FILTER_TRIANGLE, D3DX_FILTER_NONE,
                                                  colorKey, nullptr, nullptr, &t),
              D3D_OK);
    return t;
  }

  // Draws texture over the whole back buffer of dev with point sampling and tells whether
  // every pixel shows texel(x, y) of it.
  static bool DrawsPixelsOf(IDirect3DDevice9* dev, IDirect3DTexture9* texture,
                            DWORD (*texel)(UINT, UINT)) {
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    dev->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    dev->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    dev->SetTexture(0, texture);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    const float w = kW, h = kH;
    const TlVertex v[4] = {{-0.5f, h - 0.5f, 0.5f, 1.0f, 0xFFFFFFFF, 0, 1},
                           {-0.5f, -0.5f, 0.5f, 1.0f, 0xFFFFFFFF, 0, 0},
                           {w - 0.5f, h - 0.5f, 0.5f, 1.0f, 0xFFFFFFFF, 1, 1},
                           {w - 0.5f, -0.5f, 0.5f, 1.0f, 0xFFFFFFFF, 1, 0}};
    dev->SetFVF(kTlFvf);
    EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TlVertex)), D3D_OK);
    dev->SetTexture(0, nullptr);
    IDirect3DSurface9* bb = nullptr;
    dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb);
    UINT rw = 0, rh = 0;
    const std::vector<DWORD> px = AsGlDevice(dev)->ReadPixels(bb, &rw, &rh);
    bb->Release();
    if (rw != kW || rh != kH) return false;
    for (UINT y = 0; y < kH; ++y)
      for (UINT x = 0; x < kW; ++x)
        if (px[y * kW + x] != texel(x * kSide / kW, y * kSide / kH)) return false;
    return true;
  }

  static int64_t ManagedGl(IDirect3DDevice9* dev) {
    return AsGlDevice(dev)->memory().now(MemoryKind::kManagedTexture).glBytes;
  }
  static GLuint Name(IDirect3DTexture9* t) { return GlDevice::GlTextureOf(t); }

  // Fills level 0 of t with texel through a writing lock.
  static HRESULT Rewrite(IDirect3DTexture9* t, DWORD (*texel)(UINT, UINT)) {
    D3DLOCKED_RECT lr{};
    const HRESULT hr = t->LockRect(0, &lr, nullptr, 0);
    if (FAILED(hr)) return hr;
    for (UINT y = 0; y < kSide; ++y)
      for (UINT x = 0; x < kSide; ++x) {
        const DWORD c = texel(x, y);
        std::memcpy(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch + x * 4, &c, 4);
      }
    return t->UnlockRect(0);
  }

  static constexpr int64_t kBytes = int64_t{kSide} * kSide * 4;
  SDL_Window* window2_ = nullptr;
  IDirect3DDevice9* dev2_ = nullptr;
  D3DPRESENT_PARAMETERS pp2_{};
};

TEST_F(SharedTextureTest, OnlyTheSameBytesWithTheSameArgumentsShareOneGlTexture) {
  const testpics::Bytes picture = Picture(Texel);
  struct Case {
    const char* what;
    testpics::Bytes second;
    D3DCOLOR colorKey;
    bool shared;
  };
  const Case cases[] = {
      {"the same bytes", picture, 0, true},
      {"other bytes", Picture(Inverted), 0, false},
      {"the same bytes with a colour key", picture, 0xFF123456, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IDirect3DTexture9* first = Load(dev_, picture);
    IDirect3DTexture9* second = Load(dev2_, c.second, c.colorKey);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(Name(first) == Name(second), c.shared);
    // One copy of the GL storage in the two devices' accounts together.
    EXPECT_EQ(ManagedGl(dev_), kBytes);
    EXPECT_EQ(ManagedGl(dev2_), c.shared ? 0 : kBytes);
    EXPECT_TRUE(DrawsPixelsOf(dev_, first, Texel));
    if (c.shared) {
      EXPECT_TRUE(DrawsPixelsOf(dev2_, second, Texel));
    }
    first->Release();
    second->Release();
    EXPECT_EQ(ManagedGl(dev_) + ManagedGl(dev2_), 0);
  }
}

TEST_F(SharedTextureTest, AWriteOnOneDeviceLeavesTheOtherDrawingTheLoadedPixels) {
  const testpics::Bytes picture = Picture(Texel);
  IDirect3DTexture9* first = Load(dev_, picture);
  IDirect3DTexture9* second = Load(dev2_, picture);
  ASSERT_TRUE(first && second);
  ASSERT_EQ(Name(first), Name(second));
  EXPECT_EQ(Rewrite(second, Inverted), D3D_OK);
  EXPECT_NE(Name(first), Name(second));
  EXPECT_EQ(ManagedGl(dev2_), kBytes);  // its own copy now
  EXPECT_TRUE(DrawsPixelsOf(dev_, first, Texel));
  EXPECT_TRUE(DrawsPixelsOf(dev2_, second, Inverted));
  // The written content is no longer offered: a third load makes a texture of the bytes.
  IDirect3DTexture9* third = Load(dev2_, picture);
  ASSERT_TRUE(third);
  EXPECT_TRUE(DrawsPixelsOf(dev2_, third, Texel));
  third->Release();
  second->Release();
  first->Release();
}

// Whether a texture's texels all have alpha 255 (so that source-over blending of it may
// be left out) goes with its pixels: the device that shares the texture knows it too, and
// a write of less alpha on one device changes it for that device's copy only.
TEST_F(SharedTextureTest, TheOpaquenessOfASharedPictureGoesWithItsPixels) {
  const testpics::Bytes picture = Picture(Texel);
  IDirect3DTexture9* first = Load(dev_, picture);
  IDirect3DTexture9* second = Load(dev2_, picture);
  ASSERT_TRUE(first && second);
  ASSERT_EQ(Name(first), Name(second));
  EXPECT_TRUE(AsGlTexture(first)->AlphaIsOne());
  EXPECT_TRUE(AsGlTexture(second)->AlphaIsOne());
  EXPECT_EQ(Rewrite(second, [](UINT x, UINT y) { return Texel(x, y) & 0x80FFFFFFu; }), D3D_OK);
  EXPECT_TRUE(AsGlTexture(first)->AlphaIsOne());
  EXPECT_FALSE(AsGlTexture(second)->AlphaIsOne());
  second->Release();
  first->Release();
}

TEST_F(SharedTextureTest, ALostAndResetDeviceAndTheOtherBothKeepDrawingTheSharedPicture) {
  const testpics::Bytes picture = Picture(Texel);
  IDirect3DTexture9* first = Load(dev_, picture);
  IDirect3DTexture9* second = Load(dev2_, picture);
  ASSERT_TRUE(first && second);
  gl_->SimulateDeviceLoss(0, 1);
  EXPECT_EQ(dev_->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_TRUE(DrawsPixelsOf(dev2_, second, Texel));
  EXPECT_EQ(dev_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  EXPECT_EQ(dev_->Reset(&pp_), D3D_OK);
  EXPECT_TRUE(DrawsPixelsOf(dev_, first, Texel));
  EXPECT_TRUE(DrawsPixelsOf(dev2_, second, Texel));
  EXPECT_EQ(ManagedGl(dev_) + ManagedGl(dev2_), kBytes);
  first->Release();
  second->Release();
}

TEST_F(SharedTextureTest, EitherDeviceMayGoFirstWhileTheOtherDrawsThePicture) {
  const testpics::Bytes picture = Picture(Texel);
  for (bool firstGoesFirst : {true, false}) {
    SCOPED_TRACE(firstGoesFirst ? "the loading device goes first" : "the sharing device goes first");
    if (!dev_) {
      // The device of the fixture went in the case before: a new one in its place.
      ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, pp_.hDeviceWindow, 0x40, &pp_, &dev_), D3D_OK);
      gl_ = AsGlDevice(dev_);
    }
    if (!dev2_) {
      ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, pp2_.hDeviceWindow, 0x40, &pp2_, &dev2_), D3D_OK);
    }
    IDirect3DTexture9* first = Load(dev_, picture);
    IDirect3DTexture9* second = Load(dev2_, picture);
    ASSERT_TRUE(first && second);
    IDirect3DDevice9*& going = firstGoesFirst ? dev_ : dev2_;
    IDirect3DDevice9* staying = firstGoesFirst ? dev2_ : dev_;
    IDirect3DTexture9* goingTexture = firstGoesFirst ? first : second;
    IDirect3DTexture9* stayingTexture = firstGoesFirst ? second : first;
    EXPECT_EQ(goingTexture->Release(), 0u);
    EXPECT_EQ(going->Release(), 0u);
    going = nullptr;
    // The GL bytes are now charged to the device that still holds the picture.
    EXPECT_EQ(ManagedGl(staying), kBytes);
    EXPECT_TRUE(DrawsPixelsOf(staying, stayingTexture, Texel));
    EXPECT_EQ(stayingTexture->Release(), 0u);
    EXPECT_EQ(ManagedGl(staying), 0);
    EXPECT_EQ(AsGlDevice(staying)->link().liveTextures, 1);  // the back buffer alone
  }
}

TEST_F(SharedTextureTest, APicturePreparedWhileItsTextureExistsIsMadeEvenIfThatTextureWentMeanwhile) {
  const testpics::Bytes picture = Picture(Texel);
  for (bool firstStays : {true, false}) {
    SCOPED_TRACE(firstStays ? "the first texture stays" : "the first texture goes before the second is made");
    IDirect3DTexture9* first = Load(dev_, picture);
    ASSERT_TRUE(first);
    sw::d3dx::PreparedPicture prepared;
    ASSERT_EQ(sw::d3dx::PreparePicture(picture.data(), static_cast<UINT>(picture.size()), D3DX_DEFAULT,
                                       D3DX_DEFAULT, 1, D3DFMT_UNKNOWN, D3DX_FILTER_TRIANGLE, 0, &prepared),
              D3D_OK);
    EXPECT_TRUE(prepared.levels.empty());  // not decoded: the content is on the GPU already
    const GLuint firstName = Name(first);
    if (!firstStays) first->Release();
    D3DXIMAGE_INFO info{};
    IDirect3DTexture9* second = nullptr;
    ASSERT_EQ(sw::d3dx::CreatePreparedTexture(dev2_, prepared, 0, D3DPOOL_MANAGED, &info, &second), D3D_OK);
    ASSERT_TRUE(second);
    EXPECT_EQ(info.Width, kSide);
    EXPECT_EQ(info.Height, kSide);
    if (firstStays) {
      EXPECT_EQ(Name(second), firstName);
    }
    EXPECT_TRUE(DrawsPixelsOf(dev2_, second, Texel));
    // A pool that is not shared gets the levels prepared after all.
    IDirect3DTexture9* system = nullptr;
    ASSERT_EQ(sw::d3dx::CreatePreparedTexture(dev2_, prepared, 0, D3DPOOL_SYSTEMMEM, nullptr, &system), D3D_OK);
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(system->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    DWORD texel = 0;
    std::memcpy(&texel, static_cast<const BYTE*>(lr.pBits) + 3 * lr.Pitch + 5 * 4, 4);
    EXPECT_EQ(texel, Texel(5, 3));
    system->UnlockRect(0);
    system->Release();
    second->Release();
    if (firstStays) first->Release();
  }
}

}  // namespace
}  // namespace sw::d3d9::testing
