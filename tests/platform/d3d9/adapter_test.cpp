// The Direct3D object: virtual display layouts, identifiers, modes, capabilities and
// format checks.
#include <cstdlib>

#include "tests/platform/d3d9/d3d9_fixture.h"
#include "tests/support/gl_required.h"

namespace sw::d3d9::testing {
namespace {

// Tests the Direct3D object over a virtual layout of two displays set through
// SCENEWEAVER_DISPLAYS. The fixture sets the variable before Direct3DCreate9 and clears it and
// releases the object afterwards. The tests cover adapter count, modes and monitors, per-display
// identifiers, caps, depth and texture format checks, and the calls CreateDevice turns down. A
// creation failure is reported through SW_NO_GL_CONTEXT, as having no OpenGL 3.3 core context. A
// last test makes an SDL window before the Direct3D object and draws on it.
class AdapterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // It must be set before Direct3DCreate9, whose object reports this layout: 320x200 at the
    // origin and 640x480 placed at x = 320.
    setenv("SCENEWEAVER_DISPLAYS", "320x200+0+0,640x480+320+0", 1);
    d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    if (!d3d_) {
      SW_NO_GL_CONTEXT("no OpenGL 3.3 core context");
    }
  }
  void TearDown() override {
    // It is cleared so that objects made by later tests do not see this layout.
    unsetenv("SCENEWEAVER_DISPLAYS");
    if (d3d_) d3d_->Release();
  }
  IDirect3D9* d3d_ = nullptr;
};

TEST_F(AdapterTest, VirtualLayoutGivesOneAdapterPerDisplay) {
  ASSERT_EQ(d3d_->GetAdapterCount(), 2u);
  D3DDISPLAYMODE m{};
  ASSERT_EQ(d3d_->GetAdapterDisplayMode(1, &m), D3D_OK);
  EXPECT_EQ(m.Width, 640u);
  EXPECT_EQ(m.Height, 480u);
  EXPECT_EQ(m.Format, D3DFMT_X8R8G8B8);
  // Each adapter lists exactly one mode, the size of its own display in X8R8G8B8; R5G6B5 lists
  // none.
  EXPECT_EQ(d3d_->GetAdapterModeCount(0, D3DFMT_X8R8G8B8), 1u);
  EXPECT_EQ(d3d_->GetAdapterModeCount(0, D3DFMT_R5G6B5), 0u);
  ASSERT_EQ(d3d_->EnumAdapterModes(0, D3DFMT_X8R8G8B8, 0, &m), D3D_OK);
  EXPECT_EQ(m.Width, 320u);
  // Index 1 is past that single mode, so the call fails.
  EXPECT_NE(d3d_->EnumAdapterModes(0, D3DFMT_X8R8G8B8, 1, &m), D3D_OK);
  // Monitor handles count from 1 by ordinal; ordinal 2 is past the two displays and gives null.
  EXPECT_EQ(d3d_->GetAdapterMonitor(0), reinterpret_cast<HMONITOR>(1));
  EXPECT_EQ(d3d_->GetAdapterMonitor(1), reinterpret_cast<HMONITOR>(2));
  EXPECT_EQ(d3d_->GetAdapterMonitor(2), nullptr);
  EXPECT_NE(d3d_->GetAdapterDisplayMode(2, &m), D3D_OK);
}

TEST_F(AdapterTest, IdentifiersAreStablePerDisplayAndDistinctBetweenThem) {
  D3DADAPTER_IDENTIFIER9 a{}, b{}, again{};
  ASSERT_EQ(d3d_->GetAdapterIdentifier(0, 0, &a), D3D_OK);
  ASSERT_EQ(d3d_->GetAdapterIdentifier(1, 0, &b), D3D_OK);
  // This second object is made while the layout is still set, so its adapter 0 names the same
  // display as a.
  IDirect3D9* other = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(other->GetAdapterIdentifier(0, 0, &again), D3D_OK);
  other->Release();
  EXPECT_TRUE(a.DeviceIdentifier == again.DeviceIdentifier);
  EXPECT_FALSE(a.DeviceIdentifier == b.DeviceIdentifier);
  EXPECT_GT(std::strlen(a.Description), 0u);
  EXPECT_STRNE(a.Description, b.Description);
}

TEST_F(AdapterTest, CapsAndChecksReportWhatTheLayerDoes) {
  D3DCAPS9 caps{};
  ASSERT_EQ(d3d_->GetDeviceCaps(1, D3DDEVTYPE_HAL, &caps), D3D_OK);
  EXPECT_EQ(caps.AdapterOrdinal, 1u);
  EXPECT_EQ(caps.DeviceType, D3DDEVTYPE_HAL);
  EXPECT_TRUE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
  EXPECT_TRUE(caps.DevCaps & D3DDEVCAPS_PUREDEVICE);
  EXPECT_TRUE(caps.TextureOpCaps & D3DTEXOPCAPS_BUMPENVMAP);
  // Only the HAL device type is offered; SW and REF are refused.
  EXPECT_EQ(d3d_->GetDeviceCaps(0, D3DDEVTYPE_SW, &caps), D3DERR_NOTAVAILABLE);
  EXPECT_EQ(d3d_->GetDeviceCaps(0, D3DDEVTYPE_REF, &caps), D3DERR_NOTAVAILABLE);

  struct DepthCase {
    D3DFORMAT format;
    bool ok;
  };
  // The depth formats with plain 16, 24 or 32 bits pass both checks; D15S1 and D24X4S4 fail both.
  for (DepthCase c : {DepthCase{D3DFMT_D16, true}, {D3DFMT_D24X8, true}, {D3DFMT_D24S8, true},
                      {D3DFMT_D32, true}, {D3DFMT_D15S1, false}, {D3DFMT_D24X4S4, false}}) {
    EXPECT_EQ(d3d_->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL,
                                      D3DRTYPE_SURFACE, c.format) == D3D_OK, c.ok) << c.format;
    EXPECT_EQ(d3d_->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8,
                                           c.format) == D3D_OK, c.ok) << c.format;
  }
  for (D3DFORMAT f : {D3DFMT_V8U8, D3DFMT_V16U16, D3DFMT_A8, D3DFMT_L8, D3DFMT_A8R8G8B8})
    EXPECT_EQ(d3d_->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, f), D3D_OK) << f;
  EXPECT_EQ(d3d_->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET,
                                    D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8), D3D_OK);
  EXPECT_EQ(d3d_->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE), D3D_OK);
  // With Windowed TRUE, an A8R8G8B8 back buffer on an X8R8G8B8 display is accepted, and R5G6B5 is
  // not.
  EXPECT_EQ(d3d_->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, TRUE), D3D_OK);
  EXPECT_NE(d3d_->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, TRUE), D3D_OK);
  EXPECT_NE(d3d_->CheckDeviceType(0, D3DDEVTYPE_SW, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE), D3D_OK);
}

TEST_F(AdapterTest, CreateDeviceRefusesWindowsItCannotDrawTo) {
  D3DPRESENT_PARAMETERS pp{};
  pp.Windowed = TRUE;
  pp.SwapEffect = D3DSWAPEFFECT_COPY;
  // A non-null marker, so the check after the call proves that a failed CreateDevice writes null.
  IDirect3DDevice9* dev = reinterpret_cast<IDirect3DDevice9*>(1);
  // 0x7777 is not the handle of any window the host made.
  EXPECT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, reinterpret_cast<HWND>(0x7777), 0x40, &pp, &dev),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(dev, nullptr);
  // Null presentation parameters are refused as well.
  EXPECT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0x40, nullptr, &dev), D3DERR_INVALIDCALL);
  // Any SDK version other than D3D_SDK_VERSION gives no object.
  EXPECT_EQ(Direct3DCreate9(31), nullptr);
}

}  // namespace
}  // namespace sw::d3d9::testing

namespace sw::d3d9::testing {
namespace {

// The host makes its windows (with SDL's default framebuffer attributes) before the
// Direct3D object.
TEST(WindowFirstTest, DeviceOnAWindowMadeBeforeTheDirect3DObject) {
  ASSERT_TRUE(EnsureSdlVideo());
  // The window gets SDL's default framebuffer attributes, as a host window would.
  SDL_GL_ResetAttributes();
  SDL_Window* window = SDL_CreateWindow("first", 0, 0, 40, 30, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr);
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  if (!d3d) {
    SDL_DestroyWindow(window);
    SW_NO_GL_CONTEXT("no OpenGL 3.3 core context");
  }
  D3DPRESENT_PARAMETERS pp{};
  pp.Windowed = TRUE;
  pp.SwapEffect = D3DSWAPEFFECT_COPY;
  pp.EnableAutoDepthStencil = TRUE;
  pp.AutoDepthStencilFormat = D3DFMT_D16;
  IDirect3DDevice9* dev = nullptr;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, HwndFromSdlWindow(window), 0x50, &pp, &dev), D3D_OK);
  EXPECT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF808080, 1.0f, 0), D3D_OK);
  EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  // After two Presents with the copy swap effect, every back-buffer pixel must still hold the
  // clear colour.
  EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  IDirect3DSurface9* bb = nullptr;
  dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb);
  UINT w = 0, h = 0;
  EXPECT_THAT(AsGlDevice(dev)->ReadPixels(bb, &w, &h), ::testing::Each(0xFF808080u));
  bb->Release();
  // The window goes first, as when the user closes it; the device still releases.
  SDL_DestroyWindow(window);
  // Release still drops the count to zero after the window is gone.
  EXPECT_EQ(dev->Release(), 0u);
  d3d->Release();
}

}  // namespace
}  // namespace sw::d3d9::testing
