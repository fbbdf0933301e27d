// The texture functions on the OpenGL device: loaded pictures draw with their own pixels,
// and render targets (which cannot be locked) are read through the device.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/d3dx9/d3dx9.h"
#include "platform/d3dx9/image_convert.h"
#include "platform/win32/sdl_window.h"
#include "tests/platform/d3dx9/images/test_pictures.h"

using namespace testpics;

namespace {

// Each test gets its own Direct3D object, a hidden 64 × 64 OpenGL window and a windowed device
// with a D24S8 depth buffer. TearDown releases the device, then the Direct3D object, then
// unregisters and destroys the window.
class DeviceTextures : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(EnsureSdlVideo());
    // The OpenGL attributes are chosen when Direct3D starts, before any window is made.
    d3d_ = ComPtr<IDirect3D9>(Direct3DCreate9(D3D_SDK_VERSION));
    ASSERT_TRUE(d3d_);
    window_ = SDL_CreateWindow("d3dx", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_COPY;
    pp.hDeviceWindow = HwndFromSdlWindow(window_);
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, pp.hDeviceWindow,
                                 D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, dev_.ReleaseAndGetAddressOf()),
              S_OK);
  }
  void TearDown() override {
    dev_.Reset();
    d3d_.Reset();
    // window_ can still be null if SetUp stopped at an assertion before the window was made.
    if (window_) {
      ForgetSdlWindow(window_);
      SDL_DestroyWindow(window_);
    }
  }

  // A one-level A8R8G8B8 render target in the default pool: the kind of texture the tests cannot
  // lock.
  ComPtr<IDirect3DTexture9> Target(UINT w, UINT h) {
    ComPtr<IDirect3DTexture9> t;
    EXPECT_EQ(dev_->CreateTexture(w, h, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                  t.ReleaseAndGetAddressOf(), nullptr),
              S_OK);
    return t;
  }
  // Returns level 0 of the texture, held by its own reference.
  static ComPtr<IDirect3DSurface9> Level0(IDirect3DTexture9* t) {
    ComPtr<IDirect3DSurface9> s;
    EXPECT_EQ(t->GetSurfaceLevel(0, s.ReleaseAndGetAddressOf()), S_OK);
    return s;
  }
  // Copies a render target into a managed A8R8G8B8 texture through D3DX and returns its
  // pixels (B, G, R, A), top row first.
  Bytes ReadBack(IDirect3DTexture9* target, UINT w, UINT h) {
    IDirect3DTexture9* copy = nullptr;
    EXPECT_EQ(D3DXCreateTexture(dev_.Get(), w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &copy), S_OK);
    // hold takes over the reference from D3DXCreateTexture, so the copy is released on every
    // return path.
    ComPtr<IDirect3DTexture9> hold(copy);
    // The sizes match and no filter is used, so this is a plain copy of the target into the
    // lockable texture.
    EXPECT_EQ(D3DXLoadSurfaceFromSurface(Level0(copy).Get(), nullptr, nullptr, Level0(target).Get(),
                                         nullptr, nullptr, D3DX_FILTER_NONE, 0),
              S_OK);
    D3DLOCKED_RECT lr{};
    Bytes out;
    // If the lock fails the result is empty, and callers catch that with their size checks.
    if (FAILED(copy->LockRect(0, &lr, nullptr, D3DLOCK_READONLY))) return out;
    for (UINT y = 0; y < h; ++y) {
      // Pitch can be larger than w × 4, so the rows are copied one at a time.
      const BYTE* row = static_cast<const BYTE*>(lr.pBits) + size_t{y} * lr.Pitch;
      out.insert(out.end(), row, row + w * 4);
    }
    copy->UnlockRect(0);
    return out;
  }

  SDL_Window* window_ = nullptr;
  ComPtr<IDirect3D9> d3d_;
  ComPtr<IDirect3DDevice9> dev_;
};

TEST_F(DeviceTextures, LoadedPictureDrawsItsPixels) {
  // 2 x 2 picture: red, green / blue, white; loaded unscaled into a 2 x 2 texture.
  Bytes png = Png(2, 2, {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255});
  IDirect3DTexture9* tex = nullptr;
  D3DXIMAGE_INFO info{};
  ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(dev_.Get(), png.data(), UINT(png.size()), D3DX_DEFAULT,
                                                D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, &info, nullptr, &tex),
            S_OK);
  ComPtr<IDirect3DTexture9> hold(tex);

  // Draw it magnified 8 times into a 16 x 16 target and look at the middle of each block.
  auto target = Target(16, 16);
  ComPtr<IDirect3DSurface9> saved;
  dev_->GetRenderTarget(0, saved.ReleaseAndGetAddressOf());
  ASSERT_EQ(dev_->SetRenderTarget(0, Level0(target.Get()).Get()), S_OK);
  dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  ASSERT_EQ(dev_->BeginScene(), S_OK);
  struct Vertex {
    float x, y, z, rhw, u, v;
  };
  // A pretransformed strip over the whole 16 × 16 target with u and v from 0 to 1, so each texel
  // covers an 8 × 8 block.
  const Vertex quad[4] = {{0, 16, 0, 1, 0, 1}, {0, 0, 0, 1, 0, 0}, {16, 16, 0, 1, 1, 1}, {16, 0, 0, 1, 1, 0}};
  dev_->SetRenderState(D3DRS_ZENABLE, FALSE);
  dev_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  dev_->SetTexture(0, tex);
  dev_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  dev_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  dev_->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
  ASSERT_EQ(dev_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), S_OK);
  dev_->EndScene();
  dev_->SetTexture(0, nullptr);
  // The original render target is restored before the read-back.
  dev_->SetRenderTarget(0, saved.Get());

  Bytes px = ReadBack(target.Get(), 16, 16);
  ASSERT_EQ(px.size(), 16u * 16 * 4);
  // Returns B, G, R of pixel (x, y), found at byte (y × 16 + x) × 4.
  auto at = [&](int x, int y) { return Bytes(px.begin() + (y * 16 + x) * 4, px.begin() + (y * 16 + x) * 4 + 3); };
  // (4, 4), (12, 4), (4, 12) and (12, 12) are the centres of the four blocks.
  EXPECT_EQ(at(4, 4), (Bytes{0, 0, 255}));
  EXPECT_EQ(at(12, 4), (Bytes{0, 255, 0}));
  EXPECT_EQ(at(4, 12), (Bytes{255, 0, 0}));
  EXPECT_EQ(at(12, 12), (Bytes{255, 255, 255}));
}

TEST_F(DeviceTextures, RenderTargetsAreCopiedConvertedAndSaved) {
  auto target = Target(8, 8);
  ComPtr<IDirect3DSurface9> saved;
  dev_->GetRenderTarget(0, saved.ReleaseAndGetAddressOf());
  ASSERT_EQ(dev_->SetRenderTarget(0, Level0(target.Get()).Get()), S_OK);
  // 0xFFFF8000 is red 255, green 128 (about 0.5) and blue 0.
  ASSERT_EQ(dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF8000, 1.0f, 0), S_OK);
  dev_->SetRenderTarget(0, saved.Get());

  // Into a signed texture of another size: red 1 -> U +1, green 0.5 -> V 0.
  IDirect3DTexture9* bump = nullptr;
  // Level count 0 asks for a full chain, but only level 0 is checked.
  ASSERT_EQ(D3DXCreateTexture(dev_.Get(), 4, 4, 0, 0, D3DFMT_V8U8, D3DPOOL_MANAGED, &bump), S_OK);
  ComPtr<IDirect3DTexture9> holdBump(bump);
  ASSERT_EQ(D3DXLoadSurfaceFromSurface(Level0(bump).Get(), nullptr, nullptr, Level0(target.Get()).Get(),
                                       nullptr, nullptr, D3DX_FILTER_TRIANGLE, 0),
            S_OK);
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(bump->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), S_OK);
  // Row 3, byte 6: pixel (3, 3), at 2 bytes per V8U8 pixel.
  const BYTE* uv = static_cast<const BYTE*>(lr.pBits) + lr.Pitch * 3 + 2 * 3;
  EXPECT_EQ(uv[0], 0x7F);
  EXPECT_NEAR(static_cast<signed char>(uv[1]), 0, 1);
  bump->UnlockRect(0);

  // Saved as DDS, the target's pixels come back.
  ID3DXBuffer* buf = nullptr;
  ASSERT_EQ(D3DXSaveTextureToFileInMemory(&buf, D3DXIFF_DDS, target.Get(), nullptr), S_OK);
  ComPtr<ID3DXBuffer> holdBuf(buf);
  sw::image::Image img;
  ASSERT_EQ(sw::image::DecodeImage(buf->GetBufferPointer(), buf->GetBufferSize(), &img), S_OK);
  EXPECT_EQ(img.Width(), 8u);
  EXPECT_EQ(img.levels[0].pixels.size(), 8u * 8 * 4);
  // The first pixel of the cleared colour in B, G, R, A order.
  EXPECT_EQ(Bytes(img.levels[0].pixels.begin(), img.levels[0].pixels.begin() + 4), (Bytes{0x00, 0x80, 0xFF, 0xFF}));
}

// One level of a managed texture of w x h pixels of format, its rows packed.
struct LevelBytes {
  D3DFORMAT format;
  UINT w, h;
  Bytes bytes;
  // The byte size comes from casting the D3DFORMAT to a PixelFormat. Rows are packed with no pitch
  // padding.
  UINT Row() const { return w * sw::image::BytesPerPixel(static_cast<sw::image::PixelFormat>(format)); }
  sw::image::PixelRect Rect() {
    return {static_cast<sw::image::PixelFormat>(format), bytes.data(), Row(), w, h};
  }
};

// Writes (or, with no bytes, reads) a level through a whole lock.
void Transfer(IDirect3DTexture9* t, UINT level, LevelBytes* l) {
  // Empty bytes select a read, and the buffer is then sized to Row() × h.
  const bool write = !l->bytes.empty();
  if (!write) l->bytes.resize(size_t{l->Row()} * l->h);
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(t->LockRect(level, &lr, nullptr, write ? 0 : D3DLOCK_READONLY), S_OK);
  for (UINT y = 0; y < l->h; ++y) {
    BYTE* row = static_cast<BYTE*>(lr.pBits) + size_t{y} * lr.Pitch;
    BYTE* bytes = l->bytes.data() + size_t{y} * l->Row();
    // The lock's Pitch can differ from Row(), so each row is copied on its own.
    if (write) std::memcpy(row, bytes, l->Row());
    else std::memcpy(bytes, row, l->Row());
  }
  t->UnlockRect(level);
}

// Loading from another surface reads it in bands of rows, and gives the bytes of the whole
// source converted at once: scaled to fill (every filter), or unscaled into the top-left
// corner on zeros (no filter), between parts of either, in every direction of size.
TEST_F(DeviceTextures, LoadingFromAnotherSurfaceGivesTheBytesOfTheWholeSource) {
  struct Case {
    const char* name;
    D3DFORMAT from;
    UINT w, h, level;  // the source is this level of a w x h texture
    RECT srcRect;      // left == right: none
    D3DFORMAT to;
    UINT dw, dh;
    RECT dstRect;
    DWORD filter;
  };
  // An all-zero RECT has left == right, which stands for the whole surface and is passed on as
  // null.
  const RECT all{0, 0, 0, 0};
  const Case cases[] = {
      {"the lake's reflection", D3DFMT_A8R8G8B8, 2048, 2048, 0, all, D3DFMT_A8R8G8B8, 256, 256, all,
       D3DX_FILTER_TRIANGLE},
      {"enlarged, in two bands at once", D3DFMT_X8R8G8B8, 300, 130, 0, all, D3DFMT_A8R8G8B8, 1024, 1025, all,
       D3DX_FILTER_LINEAR},
      {"parts of both", D3DFMT_A8R8G8B8, 200, 150, 0, {13, 7, 190, 141}, D3DFMT_X8R8G8B8, 128, 64,
       {5, 3, 100, 60}, D3DX_FILTER_BOX | D3DX_FILTER_DITHER},
      {"odd sizes, another format", D3DFMT_X8R8G8B8, 77, 131, 0, all, D3DFMT_R5G6B5, 33, 65, all,
       D3DX_FILTER_POINT | D3DX_FILTER_MIRROR},
      {"a lower level, one row", D3DFMT_A8R8G8B8, 258, 194, 1, {0, 96, 129, 97}, D3DFMT_V8U8, 64, 64, all,
       D3DX_FILTER_TRIANGLE},
      {"same size, another format", D3DFMT_A8R8G8B8, 129, 67, 0, all, D3DFMT_V8U8, 129, 67, all,
       D3DX_FILTER_TRIANGLE},
      {"same size and format", D3DFMT_L8, 65, 129, 0, all, D3DFMT_L8, 65, 129, all, D3DX_FILTER_POINT},
      {"unscaled, cut at the bottom", D3DFMT_A8R8G8B8, 100, 300, 0, {1, 2, 91, 299}, D3DFMT_A8R8G8B8, 128,
       200, all, D3DX_FILTER_NONE},
      {"unscaled into a part", D3DFMT_R5G6B5, 50, 70, 0, all, D3DFMT_A8R8G8B8, 100, 100, {10, 20, 90, 99},
       D3DX_FILTER_NONE | D3DX_FILTER_DITHER},
  };
  // A fixed seed makes the source bytes the same on every run.
  unsigned seed = 99;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IDirect3DTexture9> src, dst;
    ASSERT_EQ(dev_->CreateTexture(c.w, c.h, c.level + 1, 0, c.from, D3DPOOL_MANAGED,
                                  src.ReleaseAndGetAddressOf(), nullptr),
              S_OK);
    ASSERT_EQ(
        dev_->CreateTexture(c.dw, c.dh, 1, 0, c.to, D3DPOOL_MANAGED, dst.ReleaseAndGetAddressOf(), nullptr),
        S_OK);
    // Each level halves the size but never below 1: at level 1, 258 × 194 becomes 129 × 97, so the
    // source rectangle {0, 96, 129, 97} is its last row.
    LevelBytes in{c.from, std::max(1u, c.w >> c.level), std::max(1u, c.h >> c.level), {}};
    in.bytes.resize(size_t{in.Row()} * in.h);
    for (BYTE& b : in.bytes) b = static_cast<BYTE>((seed = seed * 1103515245u + 12345u) >> 16);
    Transfer(src.Get(), c.level, &in);
    LevelBytes before{c.to, c.dw, c.dh, {}};
    // The destination is filled with 0x5A so that any part the load should leave alone shows up
    // unchanged.
    before.bytes.assign(size_t{before.Row()} * c.dh, 0x5A);
    Transfer(dst.Get(), 0, &before);

    // What the whole source, read at once, gives.
    LevelBytes whole{c.from, in.w, in.h, {}}, want{c.to, c.dw, c.dh, {}};
    Transfer(src.Get(), c.level, &whole);
    Transfer(dst.Get(), 0, &want);
    // Narrows a PixelRect to a RECT by moving bits to (left, top) and setting the width and
    // height. The pitch stays the same, so the rows still step through the full image.
    auto part = [](sw::image::PixelRect r, const RECT& p) {
      if (p.left == p.right) return r;
      r.bits += size_t(p.top) * r.pitch + size_t(p.left) * sw::image::BytesPerPixel(r.format);
      r.width = UINT(p.right - p.left);
      r.height = UINT(p.bottom - p.top);
      return r;
    };
    sw::image::PixelRect from = part(whole.Rect(), c.srcRect), to = part(want.Rect(), c.dstRect);
    // The low byte holds the filter kind. Flags such as DITHER and MIRROR sit above it and are
    // masked off here.
    if ((c.filter & 0xFF) == D3DX_FILTER_NONE) {
      for (UINT y = 0; y < to.height; ++y)
        std::memset(to.bits + size_t{y} * to.pitch, 0, to.width * sw::image::BytesPerPixel(to.format));
      // Only the overlap is copied, unscaled, into the zeroed corner. For example, "unscaled, cut
      // at the bottom" has a 90 × 297 source and a 128 × 200 destination, so 90 × 200 is copied
      // and the rest stays zero.
      from.width = to.width = std::min(from.width, to.width);
      from.height = to.height = std::min(from.height, to.height);
    }
    ASSERT_TRUE(sw::image::ConvertRect(from, to));

    ComPtr<IDirect3DSurface9> level;
    ASSERT_EQ(src->GetSurfaceLevel(c.level, level.ReleaseAndGetAddressOf()), S_OK);
    // Turns the empty RECT into null.
    auto given = [](const RECT& r) { return r.left == r.right ? nullptr : &r; };
    ASSERT_EQ(D3DXLoadSurfaceFromSurface(Level0(dst.Get()).Get(), nullptr, given(c.dstRect), level.Get(), nullptr,
                                         given(c.srcRect), c.filter, 0),
              S_OK);
    LevelBytes got{c.to, c.dw, c.dh, {}};
    Transfer(dst.Get(), 0, &got);
    EXPECT_EQ(got.bytes, want.bytes);
    // The source is as it was.
    LevelBytes after{c.from, in.w, in.h, {}};
    // Reading the source level again must give exactly the bytes it held before the load.
    Transfer(src.Get(), c.level, &after);
    EXPECT_EQ(after.bytes, whole.bytes);
  }
}

// A render target cannot be locked; pictures are written into it through the device, and a
// destination rectangle leaves the rest of the target as it was.
TEST_F(DeviceTextures, PicturesAreWrittenIntoRenderTargets) {
  auto target = Target(8, 8);
  ASSERT_EQ(dev_->SetRenderTarget(0, Level0(target.Get()).Get()), S_OK);
  // The whole target is cleared to blue first.
  ASSERT_EQ(dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), S_OK);
  IDirect3DTexture9* red = nullptr;
  ASSERT_EQ(D3DXCreateTexture(dev_.Get(), 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &red), S_OK);
  ComPtr<IDirect3DTexture9> holdRed(red);
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(red->LockRect(0, &lr, nullptr, 0), S_OK);
  for (UINT y = 0; y < 4; ++y)
    for (UINT x = 0; x < 4; ++x)
      reinterpret_cast<DWORD*>(static_cast<BYTE*>(lr.pBits) + size_t{y} * lr.Pitch)[x] = 0xFFFF0000;
  red->UnlockRect(0);
  // The right half of the target: the 4 × 4 source is stretched into a 4 × 8 rectangle with point
  // filtering.
  const RECT right{4, 0, 8, 8};
  ASSERT_EQ(D3DXLoadSurfaceFromSurface(Level0(target.Get()).Get(), nullptr, &right, Level0(red).Get(), nullptr,
                                       nullptr, D3DX_FILTER_POINT, 0),
            S_OK);
  const Bytes px = ReadBack(target.Get(), 8, 8);
  ASSERT_EQ(px.size(), 8u * 8u * 4u);
  for (UINT y = 0; y < 8; ++y)
    for (UINT x = 0; x < 8; ++x) {
      const BYTE* p = &px[(y * 8 + x) * 4];
      SCOPED_TRACE(testing::Message() << x << "," << y);
      // The left half keeps the blue clear colour and the right half turns red.
      EXPECT_EQ(p[2], x < 4 ? 0 : 255);  // red
      EXPECT_EQ(p[0], x < 4 ? 255 : 0);  // blue
    }
}

}  // namespace
