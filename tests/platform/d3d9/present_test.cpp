// A back buffer whose window can hold its picture is drawn straight into the window and
// presented without a copy; otherwise it is drawn into a texture and copied to the window
// at Present. Both ways must give the same pixels, on one window and on several.
#include <SDL2/SDL.h>

#include <deque>
#include <functional>
#include <vector>

#include "tests/platform/d3d9/d3d9_fixture.h"

namespace sw::d3d9::testing {
namespace {

// Runs Direct3D 9 devices on hidden SDL windows and checks, through the GL device's counters and
// pixel reads, when a back buffer's picture stays in its window and when it must go through a
// texture. Each Unit pairs one window with one device, and PresentTest keeps every Unit until
// TearDown closes them in order. The main test draws each entry of kScenes on a window-sized unit
// and a larger one, in sequence on the same devices. It compares the pixels, the pictureMoves and
// presentBlits counts, and what the window holds before and after Present. The other tests check
// the size and format rule, sampling the back buffer as a texture, and two devices drawn in turn.
constexpr UINT kW = 64, kH = 48;

struct XyzColour {
  float x, y, z;
  D3DCOLOR color;
};
struct Point {
  float x, y, z, rhw;
  D3DCOLOR color;
};

// Distinct texel colours, no two alike, for orientation checks.
DWORD Pattern(UINT x, UINT y) { return 0xFF000000u | (x * 37 & 0xFF) << 16 | (y * 53 & 0xFF) << 8 | 0x40; }

// One device on a window of its own; the window is as large as the back buffer or larger.
struct Unit {
  SDL_Window* window = nullptr;
  IDirect3DDevice9* dev = nullptr;
  GlDevice* gl = nullptr;

  // The window size may differ from the back buffer size, which is always kW by kH. A failed
  // ASSERT returns from here early and can leave dev null, which is why the callers check u.dev.
  void Open(IDirect3D9* d3d, UINT windowW, UINT windowH, D3DFORMAT format) {
    window = SDL_CreateWindow("present", 0, 0, static_cast<int>(windowW), static_cast<int>(windowH),
                              SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = kW;
    pp.BackBufferHeight = kH;
    pp.BackBufferFormat = format;
    pp.Windowed = TRUE;
    // With the copy swap effect, Present leaves the back buffer's contents in place, so the tests
    // can read the same picture again after presenting.
    pp.SwapEffect = D3DSWAPEFFECT_COPY;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    pp.hDeviceWindow = HwndFromSdlWindow(window);
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, pp.hDeviceWindow,
                                D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &dev),
              D3D_OK);
    gl = AsGlDevice(dev);
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    // Depth testing stays off by default because the scenes turn it on only where they expect the
    // picture to move into the texture.
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    Untextured();
  }
  // Draws take the vertex colour.
  void Untextured() {
    dev->SetTexture(0, nullptr);
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  }
  void Close() {
    if (dev) {
      // A count of zero means every scene and test released all the textures and surfaces it took.
      EXPECT_EQ(dev->Release(), 0u);
    }
    if (window) SDL_DestroyWindow(window);
  }
  std::vector<DWORD> Read() {
    IDirect3DSurface9* s = nullptr;
    // The back buffer is read through the GL device, one DWORD per pixel, row by row with kW per
    // row; the tests index the result as y * kW + x.
    dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &s);
    std::vector<DWORD> px = gl->ReadPixels(s, nullptr, nullptr);
    s->Release();
    return px;
  }
  template <class V>
  void Draw(DWORD fvf, const std::vector<V>& v, D3DPRIMITIVETYPE type, UINT prims) {
    dev->SetFVF(fvf);
    EXPECT_EQ(dev->DrawPrimitiveUP(type, prims, v.data(), sizeof(V)), D3D_OK);
  }
  void Quad(float x0, float y0, float x1, float y1, D3DCOLOR c = 0xFFFFFFFF) {
    // Pre-transformed D3D9 vertices put pixel centres at whole numbers. Shifting by -0.5 puts the
    // quad's edges on pixel edges, so a 0..1 texture across kW pixels maps one texel to each
    // pixel.
    Draw(kTlFvf,
         std::vector<TlVertex>{{x0 - 0.5f, y1 - 0.5f, 0.5f, 1, c, 0, 1},
                               {x0 - 0.5f, y0 - 0.5f, 0.5f, 1, c, 0, 0},
                               {x1 - 0.5f, y1 - 0.5f, 0.5f, 1, c, 1, 1},
                               {x1 - 0.5f, y0 - 0.5f, 0.5f, 1, c, 1, 0}},
         D3DPT_TRIANGLESTRIP, 2);
  }
  IDirect3DTexture9* PatternTexture() {
    IDirect3DTexture9* t = nullptr;
    EXPECT_EQ(dev->CreateTexture(kW, kH, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
    D3DLOCKED_RECT lr{};
    t->LockRect(0, &lr, nullptr, 0);
    for (UINT y = 0; y < kH; ++y)
      for (UINT x = 0; x < kW; ++x)
        static_cast<DWORD*>(lr.pBits)[y * (static_cast<UINT>(lr.Pitch) / 4) + x] = Pattern(x, y);
    t->UnlockRect(0);
    return t;
  }
};

class PresentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!(d3d_ = Direct3DCreate9(D3D_SDK_VERSION))) {
      SW_NO_GL_CONTEXT("no OpenGL context");
    }
  }
  void TearDown() override {
    for (Unit& u : units_) u.Close();
    if (d3d_) d3d_->Release();
  }
  Unit& Open(UINT windowW, UINT windowH, D3DFORMAT format = D3DFMT_X8R8G8B8) {
    units_.emplace_back();
    units_.back().Open(d3d_, windowW, windowH, format);
    return units_.back();
  }

  IDirect3D9* d3d_ = nullptr;
  // A deque keeps references to earlier elements valid across emplace_back, and tests hold Unit&
  // values from several Open calls at once.
  std::deque<Unit> units_;  // stable references
};

// Scenes drawn on the back buffer (the window's picture or the texture's).
struct Scene {
  const char* name;
  std::function<void(Unit&)> draw;
  // This is the expected rise in the direct unit's pictureMoves count during the scene.
  int copies;  // copies of the window's picture into the texture
  bool inTexture;  // the picture ends in the texture (the window cannot draw it)
};

// The scenes run in this order on the same two devices, so each one restores the state it changed:
// viewport, scissor, Z, texture and point sprites.
const Scene kScenes[] = {
    // First, while the texture has no storage yet: the clear before each scene alone.
    {"only cleared", [](Unit&) {}, 0, false},
    {"triangles of both windings, clockwise culled",
     [](Unit& u) {
       u.dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
       // On screen: the first clockwise, the second counter-clockwise.
       u.Draw(kTlFvf,
              std::vector<TlVertex>{{4, 4, 0.5f, 1, 0xFFFF0000, 0, 0},
                                    {40, 6, 0.5f, 1, 0xFF00FF00, 0, 0},
                                    {8, 40, 0.5f, 1, 0xFF0000FF, 0, 0},
                                    {60, 8, 0.5f, 1, 0xFFFFFF00, 0, 0},
                                    {30, 44, 0.5f, 1, 0xFF00FFFF, 0, 0},
                                    {62, 40, 0.5f, 1, 0xFFFF00FF, 0, 0}},
              D3DPT_TRIANGLELIST, 2);
       // CCW is the D3D9 default cull mode. The grey triangle (20,2),(50,30),(10,30) winds
       // clockwise on screen, so it is drawn.
       u.dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
       u.Draw(kTlFvf,
              std::vector<TlVertex>{{20, 2, 0.5f, 1, 0xFF808080, 0, 0},
                                    {50, 30, 0.5f, 1, 0xFF808080, 0, 0},
                                    {10, 30, 0.5f, 1, 0xFF808080, 0, 0}},
              D3DPT_TRIANGLELIST, 1);
     },
     0, false},
    {"transformed geometry through a projection",
     [](Unit& u) {
       D3DMATRIX m{};
       // World and view are left at their defaults, so only this matrix applies. For example,
       // (-1,-1) becomes (-0.7,-0.8), which lands at pixel (9.6, 43.2) in the 64 by 48 viewport.
       m._11 = 0.8f; m._22 = 0.6f; m._33 = 1; m._44 = 1; m._41 = 0.1f; m._42 = -0.2f;
       u.dev->SetTransform(D3DTS_PROJECTION, &m);
       u.Draw(D3DFVF_XYZ | D3DFVF_DIFFUSE,
              std::vector<XyzColour>{{-1, -1, 0.5f, 0xFFFF8000}, {-1, 1, 0.5f, 0xFF0080FF},
                                     {1, -1, 0.5f, 0xFF80FF00}, {0.5f, 1, 0.5f, 0xFFFFFFFF}},
              D3DPT_TRIANGLESTRIP, 2);
     },
     0, false},
    {"point sprites with a picture",
     [](Unit& u) {
       IDirect3DTexture9* t = u.PatternTexture();
       u.dev->SetTexture(0, t);
       u.dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
       u.dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
       u.dev->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
       const float size = 13.0f;
       DWORD bits;
       // POINTSIZE takes the float's bit pattern in a DWORD; memcpy copies the bits without a
       // numeric conversion.
       std::memcpy(&bits, &size, 4);
       u.dev->SetRenderState(D3DRS_POINTSIZE, bits);
       // The second point sits off whole pixels, and the third sprite's 13-pixel square runs past
       // the right and bottom edges.
       u.Draw(D3DFVF_XYZRHW | D3DFVF_DIFFUSE,
              std::vector<Point>{{10, 10, 0.5f, 1, 0xFFFFFFFF}, {40.3f, 20.7f, 0.5f, 1, 0xFFFFFFFF},
                                 {60, 44, 0.5f, 1, 0xFFFFFFFF}},
              D3DPT_POINTLIST, 3);
       u.dev->SetRenderState(D3DRS_POINTSPRITEENABLE, FALSE);
       u.Untextured();
       t->Release();
     },
     0, false},
    {"clear of rectangles",
     [](Unit& u) {
       const D3DRECT rects[] = {{2, 3, 20, 11}, {30, 0, 64, 5}, {10, 40, 50, 48}};
       // A D3DRECT holds x1, y1, x2, y2. The depth is cleared here as well, and because depth
       // testing is off, the picture stays in the window.
       u.dev->Clear(3, rects, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF20C040, 1.0f, 0);
     },
     0, false},
    {"viewport off the origin",
     [](Unit& u) {
       const D3DVIEWPORT9 vp{8, 5, 40, 30, 0, 1};
       u.dev->SetViewport(&vp);
       // A Clear with no rectangles covers only the current viewport, here 8..48 by 5..35.
       u.dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF404040, 1.0f, 0);
       IDirect3DTexture9* t = u.PatternTexture();
       u.dev->SetTexture(0, t);
       u.dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
       u.dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
       u.Quad(4, 6, 60, 40);
       u.Untextured();
       t->Release();
       const D3DVIEWPORT9 all{0, 0, kW, kH, 0, 1};
       u.dev->SetViewport(&all);
     },
     0, false},
    {"scissored draws and clear",
     [](Unit& u) {
       const RECT r{5, 7, 41, 30};
       u.dev->SetScissorRect(&r);
       u.dev->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
       u.Quad(0, 0, kW, kH, 0xFFFF0000);
       const D3DRECT band{0, 0, kW, 20};
       // A clear while the scissor test is enabled is limited to the scissor rectangle as well as
       // the band.
       u.dev->Clear(1, &band, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
       const RECT corner{30, 20, kW, kH};
       u.dev->SetScissorRect(&corner);
       u.Quad(20, 10, 60, 46, 0xFF0000FF);
       u.dev->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
       // With the scissor test off, this quad is not clipped by the corner rectangle still set.
       u.Quad(0, 44, 8, kH, 0xFFFFFF00);
       const RECT all{0, 0, kW, kH};
       u.dev->SetScissorRect(&all);
     },
     0, false},
    {"the picture moved to the texture while a scissor is on",
     [](Unit& u) {
       u.Quad(0, 0, kW, kH, 0xFF808000);
       const RECT r{10, 10, 30, 20};
       u.dev->SetScissorRect(&r);
       u.dev->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
       // The olive outside the 10..30 by 10..20 scissor must survive the move below, so the move
       // may not be clipped by the scissor.
       u.Quad(0, 0, kW, kH, 0xFFFF0000);
       // A depth-tested draw moves the window's whole picture into the texture.
       u.dev->SetRenderState(D3DRS_ZENABLE, TRUE);
       u.Quad(0, 0, 20, 40, 0xFF00FFFF);
       u.dev->SetRenderState(D3DRS_ZENABLE, FALSE);
       u.dev->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
       const RECT all{0, 0, kW, kH};
       u.dev->SetScissorRect(&all);
     },
     1, true},
    {"a scissored clear of the whole target, then the picture moved",
     [](Unit& u) {
       u.Quad(0, 0, kW, kH, 0xFF808000);
       const RECT r{8, 6, 40, 30};
       u.dev->SetScissorRect(&r);
       u.dev->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
       u.dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0040FF, 1.0f, 0);
       u.dev->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
       u.dev->SetRenderState(D3DRS_ZENABLE, TRUE);
       u.Quad(30, 20, 50, 40, 0xFF00FFFF);
       u.dev->SetRenderState(D3DRS_ZENABLE, FALSE);
       const RECT all{0, 0, kW, kH};
       u.dev->SetScissorRect(&all);
     },
     1, true},
    {"depth-tested draws",
     [](Unit& u) {
       u.dev->SetRenderState(D3DRS_ZENABLE, TRUE);
       // Only depth is cleared, to 0.6, so the quad at z 0.5 and the triangle at z 0.8 fall on
       // either side of it.
       u.dev->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.6f, 0);
       u.Quad(0, 0, 40, 30, 0xFFFF0000);  // z 0.5 passes
       u.Draw(kTlFvf,
              std::vector<TlVertex>{{20, 10, 0.8f, 1, 0xFF00FF00, 0, 0},
                                    {60, 10, 0.8f, 1, 0xFF00FF00, 0, 0},
                                    {20, 46, 0.8f, 1, 0xFF00FF00, 0, 0}},
              D3DPT_TRIANGLELIST, 1);  // z 0.8 fails
       u.dev->SetRenderState(D3DRS_ZENABLE, FALSE);
     },
     1, true},
    {"cleared all over without alpha, then depth-tested",
     [](Unit& u) {
       // The clear colour's alpha byte is zero while the back buffer format has no alpha.
       u.dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00406080, 0.6f, 0);
       u.dev->SetRenderState(D3DRS_ZENABLE, TRUE);
       u.Quad(8, 4, 50, 36, 0xFFFF0000);  // z 0.5 passes
       u.dev->SetRenderState(D3DRS_ZENABLE, FALSE);
     },
     1, true},
    {"cleared in part, then depth-tested",
     [](Unit& u) {
       const D3DRECT rect{6, 8, 40, 30};
       u.dev->Clear(1, &rect, D3DCLEAR_TARGET, 0xFF00C0C0, 1.0f, 0);
       const D3DVIEWPORT9 vp{20, 10, 30, 30, 0, 1};
       u.dev->SetViewport(&vp);
       u.dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFC0C000, 1.0f, 0);
       const D3DVIEWPORT9 all{0, 0, kW, kH, 0, 1};
       u.dev->SetViewport(&all);
       u.dev->SetRenderState(D3DRS_ZENABLE, TRUE);
       // The picture that moves must hold both the rectangle clear and the viewport clear.
       u.Quad(30, 20, 60, 44, 0xFFFF0000);
       u.dev->SetRenderState(D3DRS_ZENABLE, FALSE);
     },
     1, true},
    {"a picture uploaded into the back buffer, then drawn over",
     [](Unit& u) {
       IDirect3DTexture9* t = nullptr;
       // The upload source must be in system memory for UpdateSurface. The scene expects no move
       // to be counted, yet the picture ends in the texture.
       ASSERT_EQ(u.dev->CreateTexture(kW, kH, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &t, nullptr), D3D_OK);
       D3DLOCKED_RECT lr{};
       t->LockRect(0, &lr, nullptr, 0);
       for (UINT y = 0; y < kH; ++y)
         for (UINT x = 0; x < kW; ++x)
           static_cast<DWORD*>(lr.pBits)[y * (static_cast<UINT>(lr.Pitch) / 4) + x] = Pattern(x, y);
       t->UnlockRect(0);
       IDirect3DSurface9* source = nullptr;
       IDirect3DSurface9* back = nullptr;
       t->GetSurfaceLevel(0, &source);
       u.dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
       EXPECT_EQ(u.dev->UpdateSurface(source, nullptr, back, nullptr), D3D_OK);
       u.Quad(10, 10, 30, 20, 0xFFFF8000);
       back->Release();
       source->Release();
       t->Release();
     },
     0, true},
};

TEST_F(PresentTest, TheWindowAndTheTextureGiveTheSamePixels) {
  if (!d3d_) return;
  Unit& direct = Open(kW, kH);
  // The back buffer stays kW by kH, but the window is 16 by 12 larger, so this unit's picture
  // always goes through the texture and its pixels serve as the reference.
  Unit& copied = Open(kW + 16, kH + 12);  // another size: drawn into the texture
  ASSERT_TRUE(direct.dev && copied.dev);
  // The offscreen driver's windows keep their picture when presented.
  ASSERT_TRUE(direct.gl->BackBufferInWindow());
  ASSERT_FALSE(copied.gl->BackBufferInWindow());
  for (const Scene& s : kScenes) {
    // The counters only grow, so each scene is judged by the difference from this reading.
    const uint64_t moves = direct.gl->stats().pictureMoves;
    for (Unit* u : {&direct, &copied}) {
      // Both units start each scene from the same clear colour, so any leftover from the scene
      // before cannot differ between them.
      u->dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0);
      s.draw(*u);
    }
    EXPECT_EQ(direct.gl->stats().pictureMoves - moves, static_cast<uint64_t>(s.copies)) << s.name;
    EXPECT_EQ(direct.gl->BackBufferInWindow(), !s.inTexture) << s.name;
    const std::vector<DWORD> want = copied.Read();
    EXPECT_EQ(direct.Read(), want) << s.name;
    // GetRenderTargetData reads the same picture.
    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* system = nullptr;
    direct.dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    IDirect3DTexture9* t = nullptr;
    // GetRenderTargetData needs a system-memory destination of the back buffer's size and format.
    ASSERT_EQ(direct.dev->CreateTexture(kW, kH, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &t, nullptr), D3D_OK);
    t->GetSurfaceLevel(0, &system);
    ASSERT_EQ(direct.dev->GetRenderTargetData(back, system), D3D_OK);
    D3DLOCKED_RECT lr{};
    system->LockRect(&lr, nullptr, D3DLOCK_READONLY);
    int wrong = 0;
    for (UINT y = 0; y < kH; ++y)
      for (UINT x = 0; x < kW; ++x)
        wrong += (static_cast<const DWORD*>(lr.pBits)[y * (static_cast<UINT>(lr.Pitch) / 4) + x] |
                  0xFF000000u) != want[y * kW + x];
    system->UnlockRect();
    EXPECT_EQ(wrong, 0) << s.name;
    system->Release();
    t->Release();
    back->Release();
    // Presenting keeps the picture in both; only the texture's is copied to the window.
    const uint64_t directBlits = direct.gl->stats().presentBlits;
    const uint64_t copiedBlits = copied.gl->stats().presentBlits;
    for (Unit* u : {&direct, &copied}) ASSERT_EQ(u->dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // The direct unit copies at Present only when the frame's picture ended in the texture, while
    // the larger window copies on every Present.
    EXPECT_EQ(direct.gl->stats().presentBlits - directBlits, s.inTexture ? 1u : 0u) << s.name;
    EXPECT_EQ(copied.gl->stats().presentBlits - copiedBlits, 1u) << s.name;
    EXPECT_EQ(direct.Read(), want) << s.name << ", presented";
    EXPECT_EQ(copied.Read(), want) << s.name << ", presented";
    // A frame that needed the texture is followed by one drawn there; then the window again.
    if (s.inTexture) {
      EXPECT_FALSE(direct.gl->BackBufferInWindow()) << s.name;
      // This second frame is drawn in the texture and presented; after it, the back buffer must be
      // back in the window with the picture unchanged.
      direct.dev->Present(nullptr, nullptr, nullptr, nullptr);
      EXPECT_EQ(direct.Read(), want) << s.name << ", presented twice";
    }
    EXPECT_TRUE(direct.gl->BackBufferInWindow()) << s.name;
  }
}

TEST_F(PresentTest, OnlyAnOpaqueBackBufferOfTheWindowsSizeIsDrawnInTheWindow) {
  if (!d3d_) return;
  const struct {
    const char* name;
    UINT windowW, windowH;
    D3DFORMAT format;
    bool inWindow;
  } cases[] = {
      {"same size, no alpha", kW, kH, D3DFMT_X8R8G8B8, true},
      {"alpha, which the window lacks", kW, kH, D3DFMT_A8R8G8B8, false},
      {"narrower window", kW - 1, kH, D3DFMT_X8R8G8B8, false},
      {"taller window", kW, kH + 1, D3DFMT_X8R8G8B8, false},
  };
  for (const auto& c : cases) {
    // Each case opens a fresh device, so the absolute presentBlits count checked below is that
    // single Present's.
    Unit& u = Open(c.windowW, c.windowH, c.format);
    ASSERT_TRUE(u.dev) << c.name;
    EXPECT_EQ(u.gl->BackBufferInWindow(), c.inWindow) << c.name;
    // Presenting keeps it so.
    u.dev->Present(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(u.gl->BackBufferInWindow(), c.inWindow) << c.name;
    EXPECT_EQ(u.gl->stats().presentBlits, c.inWindow ? 0u : 1u) << c.name;
  }
}

TEST_F(PresentTest, ABackBufferSampledAsATextureShowsThePictureDrawnInTheWindow) {
  if (!d3d_) return;
  Unit& u = Open(kW, kH);
  ASSERT_TRUE(u.dev && u.gl->BackBufferInWindow());
  IDirect3DTexture9* pattern = u.PatternTexture();
  u.dev->SetTexture(0, pattern);
  u.dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  u.dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  // This draws the pattern into the back buffer while it is still in the window.
  u.Quad(0, 0, kW, kH);
  // The back buffer's own texture, drawn into a target of the same size.
  IDirect3DSurface9* back = nullptr;
  u.dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  IDirect3DTexture9* backTexture = nullptr;
  // GetContainer adds a reference to the texture, which is released at the end.
  ASSERT_EQ(back->GetContainer(IDirect3DTexture9::iid, reinterpret_cast<void**>(&backTexture)), S_OK);
  IDirect3DTexture9* target = nullptr;
  IDirect3DSurface9* targetSurface = nullptr;
  ASSERT_EQ(u.dev->CreateTexture(kW, kH, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                 &target, nullptr), D3D_OK);
  target->GetSurfaceLevel(0, &targetSurface);
  u.dev->SetRenderTarget(0, targetSurface);
  u.dev->SetTexture(0, backTexture);
  // Sampling the back buffer's texture makes the picture move out of the window exactly once. With
  // the half-pixel offset in Quad, each texel lands on its own pixel, so an exact match is
  // expected.
  u.Quad(0, 0, kW, kH);
  EXPECT_EQ(u.gl->stats().pictureMoves, 1u);
  const std::vector<DWORD> copy = u.gl->ReadPixels(targetSurface, nullptr, nullptr);
  int wrong = 0;
  for (UINT y = 0; y < kH; ++y)
    for (UINT x = 0; x < kW; ++x) wrong += copy[y * kW + x] != Pattern(x, y);
  EXPECT_EQ(wrong, 0);
  u.dev->SetTexture(0, nullptr);
  // The back buffer is restored as the render target before the surfaces are released.
  u.dev->SetRenderTarget(0, back);
  targetSurface->Release();
  target->Release();
  backTexture->Release();
  back->Release();
  pattern->Release();
}

TEST_F(PresentTest, DevicesOnTwoWindowsDrawInTurnIntoTheirOwnPictures) {
  if (!d3d_) return;
  Unit& a = Open(kW, kH);
  Unit& b = Open(kW, kH);
  ASSERT_TRUE(a.dev && b.dev);
  ASSERT_TRUE(a.gl->BackBufferInWindow() && b.gl->BackBufferInWindow());
  for (int frame = 0; frame < 2; ++frame) {
    // The two devices' draws are interleaved, so any draw that reached the wrong window's picture
    // would show in the pixels checked below.
    a.dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    b.dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    a.Quad(0, 0, 32, 24, 0xFF0000FF);
    b.Quad(32, 24, 64, 48, 0xFFFFFFFF);
    a.Quad(32, 24, 64, 48, 0xFF00FFFF);
    for (Unit* u : {&a, &b}) u->dev->Present(nullptr, nullptr, nullptr, nullptr);
    const std::vector<DWORD> pa = a.Read(), pb = b.Read();
    auto at = [](const std::vector<DWORD>& p, UINT x, UINT y) { return p[y * kW + x]; };
    EXPECT_EQ(at(pa, 0, 0), 0xFF0000FFu);
    // (40, 0) lies outside both of a's quads, so it keeps the red clear.
    EXPECT_EQ(at(pa, 40, 0), 0xFFFF0000u);
    EXPECT_EQ(at(pa, 63, 47), 0xFF00FFFFu);
    EXPECT_EQ(at(pb, 0, 0), 0xFF00FF00u);
    EXPECT_EQ(at(pb, 63, 47), 0xFFFFFFFFu);
    // (31, 23) is one pixel up and left of b's quad starting at (32, 24), so it must keep the
    // green clear.
    EXPECT_EQ(at(pb, 31, 23), 0xFF00FF00u);
  }
  // Both back buffers match their windows, so neither device should copy at any Present.
  EXPECT_EQ(a.gl->stats().presentBlits + b.gl->stats().presentBlits, 0u);
}

}  // namespace
}  // namespace sw::d3d9::testing
