/*
 * Tests the D3DX texture functions against fake::Device, whose CPU-memory textures let each test
 * read back exactly what was written. Load wraps D3DXCreateTextureFromFileInMemoryEx and seeds the
 * out pointer with a non-null value, so a failure that left it set would show. Make and Level0
 * build one-level textures and their top surface for the surface-loading tests. Pixel data is
 * compared through fake::Texture::Pixels, which drops the row padding, in B, G, R, A byte order
 * for the 32-bit formats.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/d3dx9/d3dx9.h"
#include "platform/win32/text.h"
#include "tests/platform/d3dx9/images/test_pictures.h"
#include "tests/platform/d3dx9/textures/fake_device.h"
#include "tests/support/failing_band_allocations.h"
#include "tests/support/special_files.h"

using namespace testpics;

namespace {

// 3 x 2 picture, B, G, R, A per pixel, top row first.
const Bytes kBgra = {0x10, 0x20, 0x30, 0xFF, 0x40, 0x50, 0x60, 0x80, 0x70, 0x80, 0x90, 0x00,
                     0xA0, 0xB0, 0xC0, 0x01, 0xD0, 0xE0, 0xF0, 0x7F, 0x01, 0x02, 0x03, 0xFE};

// Bytes of pixel i in tightly packed data of bpp bytes per pixel: Pixel(kBgra, 2) is bytes 8 to
// 11, {0x70, 0x80, 0x90, 0x00}.
Bytes Pixel(const Bytes& px, size_t i, size_t bpp = 4) {
  return Bytes(px.begin() + i * bpp, px.begin() + (i + 1) * bpp);
}

struct Loaded {
  HRESULT hr;
  ComPtr<IDirect3DTexture9> tex;
  D3DXIMAGE_INFO info;
  // Valid because every texture the fake device makes is a fake::Texture.
  fake::Texture* fake() const { return static_cast<fake::Texture*>(tex.Get()); }
};

Loaded Load(fake::Device& dev, const Bytes& file, UINT mips, D3DFORMAT fmt, DWORD filter,
            UINT w = D3DX_DEFAULT, UINT h = D3DX_DEFAULT) {
  Loaded r{};
  // A non-null seed, so a call that failed without clearing its out pointer would show in the
  // tests that expect nullptr.
  IDirect3DTexture9* t = reinterpret_cast<IDirect3DTexture9*>(1);
  // Usage 0, managed pool, no mip filter and no colour key; filter is the image filter.
  r.hr = D3DXCreateTextureFromFileInMemoryEx(&dev, file.data(), UINT(file.size()), w, h, mips, 0,
                                             fmt, D3DPOOL_MANAGED, filter, D3DX_FILTER_NONE, 0,
                                             &r.info, nullptr, &t);
  r.tex = ComPtr<IDirect3DTexture9>(t);
  return r;
}

TEST(D3DXTextureFromFile, DefaultSizeRoundsUpAndTriangleFillsTheTexture) {
  fake::Device dev;
  // The default size rounds each side up to a power of two, so 3 x 2 becomes 4 x 2 while info
  // still reports the file's 3 x 2.
  Loaded r = Load(dev, Png(3, 2, kBgra), 1, D3DFMT_UNKNOWN, D3DX_FILTER_TRIANGLE);
  ASSERT_EQ(r.hr, S_OK);
  EXPECT_EQ(r.info.Width, 3u);
  EXPECT_EQ(r.info.Height, 2u);
  EXPECT_EQ(r.info.Format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(r.info.ImageFileFormat, D3DXIFF_PNG);
  EXPECT_EQ(r.info.MipLevels, 1u);
  ASSERT_EQ(r.tex->GetLevelCount(), 1u);
  D3DSURFACE_DESC d;
  r.tex->GetLevelDesc(0, &d);
  EXPECT_EQ(d.Width, 4u);
  EXPECT_EQ(d.Height, 2u);
  EXPECT_EQ(d.Format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(d.Pool, D3DPOOL_MANAGED);
  Bytes px = r.fake()->Pixels(0);
  // The corners keep the picture's corner colours; the inside blends neighbours.
  EXPECT_EQ(Pixel(px, 0), Pixel(kBgra, 0));
  EXPECT_EQ(Pixel(px, 3), Pixel(kBgra, 2));
  EXPECT_EQ(Pixel(px, 4), Pixel(kBgra, 3));
  EXPECT_EQ(Pixel(px, 7), Pixel(kBgra, 5));
  // px[4] is the blue byte of destination pixel 1, which must lie strictly between the blues of
  // source pixels 0 and 1, 0x10 and 0x40.
  EXPECT_GT(px[4], 0x10);
  EXPECT_LT(px[4], 0x40);
}

TEST(D3DXTextureFromFile, FilterNonePlacesThePictureTopLeftOnZero) {
  fake::Device dev;
  Loaded r = Load(dev, Png(3, 2, kBgra), 1, D3DFMT_UNKNOWN, D3DX_FILTER_NONE);
  ASSERT_EQ(r.hr, S_OK);
  Bytes px = r.fake()->Pixels(0);
  // Four pixels wide after rounding, two rows, four bytes each: 32 bytes, with column 3 left zero.
  ASSERT_EQ(px.size(), 4u * 2 * 4);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_EQ(Pixel(px, y * 4 + x), Pixel(kBgra, y * 3 + x));
    EXPECT_EQ(Pixel(px, y * 4 + 3), (Bytes{0, 0, 0, 0}));
  }
  // A picture larger than an explicit size is cut at the right and bottom.
  Loaded small = Load(dev, Png(3, 2, kBgra), 1, D3DFMT_UNKNOWN, D3DX_FILTER_NONE, 2, 1);
  ASSERT_EQ(small.hr, S_OK);
  // Only the first two pixels of the top row fit in the 2 x 1 texture.
  EXPECT_EQ(small.fake()->Pixels(0), (Bytes{0x10, 0x20, 0x30, 0xFF, 0x40, 0x50, 0x60, 0x80}));
}

TEST(D3DXTextureFromFile, UnknownFormatKeepsTheFilesFormat) {
  fake::Device dev;
  // With D3DFMT_UNKNOWN the JPEG and the V8U8 DDS keep their own formats, and the V8U8 bytes pass
  // through unchanged.
  Loaded jpg = Load(dev, Jpeg(8, 8, Bytes(8 * 8 * 3, 0x80)), 1, D3DFMT_UNKNOWN, D3DX_FILTER_NONE);
  ASSERT_EQ(jpg.hr, S_OK);
  EXPECT_EQ(jpg.fake()->format(), D3DFMT_X8R8G8B8);
  EXPECT_EQ(jpg.info.Format, D3DFMT_X8R8G8B8);

  Loaded v8 = Load(dev, Dds(2, 1, 1, kDdsV8U8, {0x81, 0x7F, 0x10, 0xF0}), 1, D3DFMT_UNKNOWN,
                   D3DX_FILTER_NONE);
  ASSERT_EQ(v8.hr, S_OK);
  EXPECT_EQ(v8.fake()->format(), D3DFMT_V8U8);
  EXPECT_EQ(v8.fake()->Pixels(0), (Bytes{0x81, 0x7F, 0x10, 0xF0}));

  const Bytes dxt1 = {0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0};
  Loaded dxt = Load(dev, Dds(4, 4, 1, FourCC(MAKEFOURCC('D', 'X', 'T', '1')), dxt1), 1,
                    D3DFMT_UNKNOWN, D3DX_FILTER_NONE);
  ASSERT_EQ(dxt.hr, S_OK);
  // DXT1 is reported as DXT1 in info but the texture holds A8R8G8B8; pixel 15 is the block's last,
  // expected as opaque red in B, G, R, A order.
  EXPECT_EQ(dxt.info.Format, D3DFMT_DXT1);
  EXPECT_EQ(dxt.fake()->format(), D3DFMT_A8R8G8B8);
  EXPECT_EQ(Pixel(dxt.fake()->Pixels(0), 15), (Bytes{0, 0, 255, 255}));

  // An asked format converts: the picture's red and green become signed U and V.
  Loaded conv = Load(dev, Png(1, 1, {0x00, 0xFF, 0x00, 0xFF}), 1, D3DFMT_V8U8, D3DX_FILTER_NONE);
  ASSERT_EQ(conv.hr, S_OK);
  // Red 0 becomes U 0x81 (-127) and green 255 becomes V 0x7F (+127), with U in the first byte.
  EXPECT_EQ(conv.fake()->Pixels(0), (Bytes{0x81, 0x7F}));
}

TEST(D3DXTextureFromFile, ColorKeyMakesMatchingPixelsTransparentBlack) {
  fake::Device dev;
  Bytes png = Png(2, 1, {0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xFF});  // magenta, blue
  IDirect3DTexture9* t = nullptr;
  // Colour key 0xFFFF00FF is opaque magenta in ARGB; the first pixel matches it and becomes all
  // zero, while the blue one is kept.
  ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(&dev, png.data(), UINT(png.size()), 2, 1, 1, 0,
                                                D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                                                D3DX_FILTER_NONE, 0xFFFF00FF, nullptr, nullptr, &t),
            S_OK);
  ComPtr<IDirect3DTexture9> hold(t);
  EXPECT_EQ(static_cast<fake::Texture*>(t)->Pixels(0), (Bytes{0, 0, 0, 0, 0xFF, 0, 0, 0xFF}));
}

TEST(D3DXTextureFromFile, MipChainsAreReducedOrTakenFromTheFile) {
  fake::Device dev;
  // 4 x 4 white with the left half black: the 2 x 2 level keeps the split, 1 x 1 is grey.
  Bytes px;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) Append(px, x < 2 ? std::initializer_list<uint8_t>{0, 0, 0, 255} : std::initializer_list<uint8_t>{255, 255, 255, 255});
  // D3DX_DEFAULT levels on 4 x 4 give 4 x 4, 2 x 2 and 1 x 1; asking 0 levels below gives the same
  // full chain.
  Loaded r = Load(dev, Png(4, 4, px), D3DX_DEFAULT, D3DFMT_UNKNOWN, D3DX_FILTER_NONE);
  ASSERT_EQ(r.hr, S_OK);
  ASSERT_EQ(r.tex->GetLevelCount(), 3u);
  Bytes l1 = r.fake()->Pixels(1);
  // Blue bytes of the 2 x 2 level's left and right pixels stay dark and light; the 1 x 1 level
  // averages 0 and 255 to about 128.
  EXPECT_LT(l1[0], 70);
  EXPECT_GT(l1[4], 185);
  EXPECT_NEAR(r.fake()->Pixels(2)[0], 128, 2);
  Loaded zero = Load(dev, Png(4, 4, px), 0, D3DFMT_UNKNOWN, D3DX_FILTER_NONE);
  EXPECT_EQ(zero.tex->GetLevelCount(), 3u);

  // A DDS chain of the texture's size is copied level by level.
  Bytes chain;
  // 8 + 2 + 1 pixels for levels of 4 x 2, 2 x 1 and 1 x 1, pixel i being grey i, so level 1 starts
  // at 8 and level 2 is 10.
  for (int i = 0; i < 8 + 2 + 1; ++i) Append(chain, {uint8_t(i), uint8_t(i), uint8_t(i), 0xFF});
  Loaded dds = Load(dev, Dds(4, 2, 3, kDdsArgb, chain), D3DX_DEFAULT, D3DFMT_UNKNOWN, D3DX_FILTER_NONE);
  ASSERT_EQ(dds.hr, S_OK);
  EXPECT_EQ(dds.info.MipLevels, 3u);
  ASSERT_EQ(dds.tex->GetLevelCount(), 3u);
  EXPECT_EQ(dds.fake()->Pixels(1), (Bytes{8, 8, 8, 255, 9, 9, 9, 255}));
  EXPECT_EQ(dds.fake()->Pixels(2), (Bytes{10, 10, 10, 255}));
}

TEST(D3DXTextureFromFile, BadDataFailsWithoutTextureOrInfo) {
  fake::Device dev;
  Bytes png = Png(3, 2, kBgra);
  std::vector<std::pair<const char*, Bytes>> bad = {
      {"garbage", Bytes(64, 0x5A)},
      {"truncated png", Bytes(png.begin(), png.end() - 20)},
      {"dds header only", Bytes(Dds(4, 4, 1, kDdsArgb, {}))},
  };
  for (const auto& [name, file] : bad) {
    SCOPED_TRACE(name);
    Loaded r{};
    // A sentinel width shows that a failed call leaves the info untouched.
    r.info.Width = 12345;
    IDirect3DTexture9* t = reinterpret_cast<IDirect3DTexture9*>(1);
    EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(&dev, file.data(), UINT(file.size()), D3DX_DEFAULT,
                                                  D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                  D3DX_FILTER_TRIANGLE, D3DX_FILTER_NONE, 0, &r.info,
                                                  nullptr, &t),
              D3DXERR_INVALIDDATA);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(r.info.Width, 12345u);
  }
  IDirect3DTexture9* t = reinterpret_cast<IDirect3DTexture9*>(1);
  EXPECT_TRUE(FAILED(D3DXCreateTextureFromFileInMemoryEx(&dev, nullptr, 0, D3DX_DEFAULT, D3DX_DEFAULT, 1, 0,
                                                         D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                                                         D3DX_FILTER_NONE, 0, nullptr, nullptr, &t)));
  EXPECT_EQ(t, nullptr);
  // No bad input, null data included, reached texture creation.
  EXPECT_TRUE(dev.created.empty());

  // A texture that cannot be filled is not handed out.
  dev.failLocks = true;
  // The device creates the texture but every lock fails, so the load must fail and hand out
  // nothing.
  Loaded locked = Load(dev, png, 1, D3DFMT_UNKNOWN, D3DX_FILTER_NONE);
  EXPECT_TRUE(FAILED(locked.hr));
  EXPECT_EQ(locked.tex.Get(), nullptr);
  dev.failLocks = false;
  dev.failCreate = true;
  Loaded none = Load(dev, png, 1, D3DFMT_UNKNOWN, D3DX_FILTER_NONE);
  EXPECT_TRUE(FAILED(none.hr));
  EXPECT_EQ(none.tex.Get(), nullptr);
}

TEST(D3DXTextureFromFile, AnAllocationFailingWhileScalingFailsThatPictureOnly) {
  // 1537 x 700 goes to 2048 x 1024, scaled in two bands at once: an allocation failing in
  // either band fails the picture like damaged data does, with E_OUTOFMEMORY, and the
  // next load of it is whole.
  constexpr int kW = 1537, kH = 700;
  // Rows pad to a multiple of four bytes: 1537 * 3 = 4611 rounds up to 4612.
  const size_t stride = (kW * 3 + 3) & ~3;
  Bytes rows(stride * kH);
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = uint8_t(i * 7 + i / stride);
  const Bytes bmp = Bmp(kW, kH, 24, rows);
  fake::Device dev;
  for (UINT firstRow : {0u, 512u}) {
    SCOPED_TRACE(firstRow);
    {
      // The loop places the failure at row 0 and then at row 512; it is in force only inside this
      // block, so the load after the block must succeed.
      sw_test::FailingBandAllocations failing(firstRow, 1);
      sw::d3dx::PreparedPicture picture;
      EXPECT_EQ(sw::d3dx::PreparePicture(bmp.data(), UINT(bmp.size()), D3DX_DEFAULT, D3DX_DEFAULT, 1,
                                         D3DFMT_UNKNOWN, D3DX_FILTER_TRIANGLE, 0, &picture),
                E_OUTOFMEMORY);
      // A failed preparation leaves no levels behind.
      EXPECT_TRUE(picture.levels.empty());
      Loaded failed = Load(dev, bmp, 1, D3DFMT_UNKNOWN, D3DX_FILTER_TRIANGLE);
      EXPECT_EQ(failed.hr, E_OUTOFMEMORY);
      EXPECT_EQ(failed.tex.Get(), nullptr);
    }
    Loaded r = Load(dev, bmp, 1, D3DFMT_UNKNOWN, D3DX_FILTER_TRIANGLE);
    ASSERT_EQ(r.hr, S_OK);
    EXPECT_EQ(r.info.Width, UINT(kW));
    D3DSURFACE_DESC d;
    r.tex->GetLevelDesc(0, &d);
    // 1537 rounds up to 2048 and 700 to 1024.
    EXPECT_EQ(d.Width, 2048u);
    EXPECT_EQ(d.Height, 1024u);
  }
}

TEST(D3DXTextureFromFile, FromFileByWidePath) {
  fake::Device dev;
  // The process id in the directory name keeps concurrent runs apart.
  auto dir = std::filesystem::temp_directory_path() / ("d3dx_tex_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The non-ASCII name checks that the UTF-16 path reaches the file intact.
  auto path = dir / "pictüre.png";
  Bytes png = Png(3, 2, kBgra);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
  std::u16string wide = Utf8ToUtf16(path.string());
  D3DXIMAGE_INFO info{};
  IDirect3DTexture9* t = nullptr;
  ASSERT_EQ(D3DXCreateTextureFromFileExW(&dev, wide.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0,
                                         D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_TRIANGLE,
                                         D3DX_FILTER_NONE, 0, &info, nullptr, &t),
            S_OK);
  ComPtr<IDirect3DTexture9> hold(t);
  EXPECT_EQ(info.Width, 3u);
  // 0x80070002 is the HRESULT form of Win32 error 2, file not found; both a missing file in an
  // existing directory and a drive-letter path must give it and clear t.
  for (std::u16string missing : {Utf8ToUtf16((dir / "none.png").string()), std::u16string(u"C:\\pics\\a.png")}) {
    t = reinterpret_cast<IDirect3DTexture9*>(1);
    EXPECT_EQ(D3DXCreateTextureFromFileExW(&dev, missing.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0,
                                           D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_TRIANGLE,
                                           D3DX_FILTER_NONE, 0, &info, nullptr, &t),
              MAKE_HRESULT_U32(0x80070002u));
    EXPECT_EQ(t, nullptr);
  }
  std::filesystem::remove_all(dir);
}

TEST(D3DXTextureFromFile, OnlyARegularFileIsRead) {
  fake::Device dev;
  const sw_test::SpecialFiles special;
  for (const auto& entry : special.All()) {
    SCOPED_TRACE(entry.what);
    const std::u16string wide = Utf8ToUtf16(entry.path);
    IDirect3DTexture9* t = reinterpret_cast<IDirect3DTexture9*>(1);
    HRESULT hr = S_OK;
    // Each special file must fail with the same not-found code as a missing file, and
    // FinishesWithoutWaiting must report true for the call.
    EXPECT_TRUE(special.FinishesWithoutWaiting([&] {
      hr = D3DXCreateTextureFromFileExW(&dev, wide.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN,
                                        D3DPOOL_MANAGED, D3DX_FILTER_TRIANGLE, D3DX_FILTER_NONE, 0, nullptr,
                                        nullptr, &t);
    }));
    EXPECT_EQ(hr, MAKE_HRESULT_U32(0x80070002u));
    EXPECT_EQ(t, nullptr);
  }
}

TEST(D3DXTextureFromFile, ImageInfoWithoutTexture) {
  D3DXIMAGE_INFO info{};
  Bytes tga = TgaHeader(2, 2, 1, 24, 0);
  // Six data bytes are two 24-bit pixels, matching the 2 x 1 size expected below.
  Append(tga, {1, 2, 3, 4, 5, 6});
  ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(tga.data(), UINT(tga.size()), &info), S_OK);
  EXPECT_EQ(info.Width, 2u);
  EXPECT_EQ(info.Height, 1u);
  EXPECT_EQ(info.Format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(info.ImageFileFormat, D3DXIFF_TGA);
  // Ten bytes cut the header short, so the call fails as bad data.
  EXPECT_EQ(D3DXGetImageInfoFromFileInMemory(tga.data(), 10, &info), D3DXERR_INVALIDDATA);
}

TEST(D3DXCreateTextureDefaults, FormatsSizesAndLevels) {
  fake::Device dev;
  struct Case {
    UINT w, h, mips;
    D3DFORMAT asked, made;
    UINT madeW, levels;
  };
  // 64 x 32 with 0 levels runs 64, 32, 16, 8, 4, 2, 1 wide for 7 levels; 8 x 8 with D3DX_DEFAULT
  // gives 8, 4, 2, 1 for 4. R8G8B8 is made as X8R8G8B8, UNKNOWN as A8R8G8B8, and a 0 x 0 request
  // comes out 256 wide.
  for (Case c : {Case{64, 32, 0, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, 64, 7},
                 Case{16, 16, 1, D3DFMT_UNKNOWN, D3DFMT_A8R8G8B8, 16, 1},
                 Case{8, 8, D3DX_DEFAULT, D3DFMT_R8G8B8, D3DFMT_X8R8G8B8, 8, 4},
                 Case{0, 0, 1, D3DFMT_V8U8, D3DFMT_V8U8, 256, 1}}) {
    IDirect3DTexture9* t = nullptr;
    ASSERT_EQ(D3DXCreateTexture(&dev, c.w, c.h, c.mips, 0, c.asked, D3DPOOL_MANAGED, &t), S_OK);
    ComPtr<IDirect3DTexture9> hold(t);
    D3DSURFACE_DESC d;
    t->GetLevelDesc(0, &d);
    EXPECT_EQ(d.Format, c.made);
    EXPECT_EQ(d.Width, c.madeW);
    EXPECT_EQ(t->GetLevelCount(), c.levels);
  }
  IDirect3DTexture9* t = reinterpret_cast<IDirect3DTexture9*>(1);
  // A device that refuses creation must leave t null; a null device fails as well.
  dev.failCreate = true;
  EXPECT_TRUE(FAILED(D3DXCreateTexture(&dev, 4, 4, 1, 0, D3DFMT_A8, D3DPOOL_MANAGED, &t)));
  EXPECT_EQ(t, nullptr);
  EXPECT_TRUE(FAILED(D3DXCreateTexture(nullptr, 4, 4, 1, 0, D3DFMT_A8, D3DPOOL_MANAGED, &t)));
}

// One-level texture of format f; a non-empty px is written as tightly packed level 0, and an empty
// one skips the write.
ComPtr<IDirect3DTexture9> Make(fake::Device& dev, UINT w, UINT h, D3DFORMAT f, const Bytes& px) {
  IDirect3DTexture9* t = nullptr;
  EXPECT_EQ(D3DXCreateTexture(&dev, w, h, 1, 0, f, D3DPOOL_MANAGED, &t), S_OK);
  if (!px.empty()) static_cast<fake::Texture*>(t)->SetPixels(0, px);
  return ComPtr<IDirect3DTexture9>(t);
}

// The surface holds a reference to its texture until the ComPtr lets go.
ComPtr<IDirect3DSurface9> Level0(IDirect3DTexture9* t) {
  ComPtr<IDirect3DSurface9> s;
  EXPECT_EQ(t->GetSurfaceLevel(0, s.ReleaseAndGetAddressOf()), S_OK);
  return s;
}

TEST(D3DXLoadSurface, ScalesConvertsAndHonoursRects) {
  fake::Device dev;
  // 2 x 2 A8R8G8B8: white, black / red, green.
  auto src = Make(dev, 2, 2, D3DFMT_A8R8G8B8,
                  {255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 255, 255, 0, 255, 0, 255});
  auto same = Make(dev, 2, 2, D3DFMT_A8R8G8B8, {});
  ASSERT_EQ(D3DXLoadSurfaceFromSurface(Level0(same.Get()).Get(), nullptr, nullptr, Level0(src.Get()).Get(),
                                       nullptr, nullptr, D3DX_FILTER_TRIANGLE, 0),
            S_OK);
  // At the same size the triangle filter copies the pixels unchanged.
  EXPECT_EQ(static_cast<fake::Texture*>(same.Get())->Pixels(0), static_cast<fake::Texture*>(src.Get())->Pixels(0));

  // To V8U8 at 4 x 4: red (U = +1, V = -1) in the bottom-left corner.
  auto bump = Make(dev, 4, 4, D3DFMT_V8U8, {});
  ASSERT_EQ(D3DXLoadSurfaceFromSurface(Level0(bump.Get()).Get(), nullptr, nullptr, Level0(src.Get()).Get(),
                                       nullptr, nullptr, D3DX_FILTER_TRIANGLE, 0),
            S_OK);
  Bytes v = static_cast<fake::Texture*>(bump.Get())->Pixels(0);
  // Pixel 12 is x 0, y 3, the bottom-left, from red: U 0x7F (+1) and V 0x81 (-1); pixel 0 from
  // white has both at +1.
  EXPECT_EQ(Pixel(v, 12, 2), (Bytes{0x7F, 0x81}));
  EXPECT_EQ(Pixel(v, 0, 2), (Bytes{0x7F, 0x7F}));

  // A source rect (the bottom-right green pixel) into a destination rect, unscaled.
  auto dst = Make(dev, 3, 1, D3DFMT_X8R8G8B8, Bytes(12, 0x11));
  RECT s{1, 1, 2, 2}, d{2, 0, 3, 1};
  ASSERT_EQ(D3DXLoadSurfaceFromSurface(Level0(dst.Get()).Get(), nullptr, &d, Level0(src.Get()).Get(),
                                       nullptr, &s, D3DX_FILTER_NONE, 0),
            S_OK);
  // Only the third destination pixel changes; X8R8G8B8 green is written as B 0, G 255, R 0, X 255.
  EXPECT_EQ(static_cast<fake::Texture*>(dst.Get())->Pixels(0),
            (Bytes{0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0, 255, 0, 255}));
  RECT outside{0, 0, 3, 3};
  // Source rect 0 to 3 overruns the 2 x 2 source, so the call is refused; a null destination
  // surface is refused too.
  EXPECT_EQ(D3DXLoadSurfaceFromSurface(Level0(dst.Get()).Get(), nullptr, nullptr, Level0(src.Get()).Get(),
                                       nullptr, &outside, D3DX_FILTER_NONE, 0),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXLoadSurfaceFromSurface(nullptr, nullptr, nullptr, Level0(src.Get()).Get(), nullptr, nullptr,
                                       D3DX_FILTER_NONE, 0),
            D3DERR_INVALIDCALL);
}

TEST(D3DXNormalMap, FlatHeightsPointOutOfTheSurface) {
  fake::Device dev;
  auto heights = Make(dev, 4, 4, D3DFMT_A8R8G8B8, Bytes(64, 0x40));
  IDirect3DTexture9* t = nullptr;
  ASSERT_EQ(D3DXCreateTexture(&dev, 4, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), S_OK);
  ComPtr<IDirect3DTexture9> normals(t);
  // The heights are all 0x40, so there is no slope and every normal points straight out, B 255, G
  // 128, R 128, on each level of the full chain made above.
  ASSERT_EQ(D3DXComputeNormalMap(t, heights.Get(), nullptr, 0, D3DX_CHANNEL_RED, 10.0f), S_OK);
  for (UINT level = 0; level < t->GetLevelCount(); ++level) {
    Bytes px = static_cast<fake::Texture*>(t)->Pixels(level);
    for (size_t i = 0; i < px.size() / 4; ++i) ASSERT_EQ(Pixel(px, i), (Bytes{255, 128, 128, 255}));
  }
  // Stored as V8U8 the flat normal has U = V = 0.
  auto bump = Make(dev, 4, 4, D3DFMT_V8U8, {});
  ASSERT_EQ(D3DXLoadSurfaceFromSurface(Level0(bump.Get()).Get(), nullptr, nullptr, Level0(t).Get(), nullptr,
                                       nullptr, D3DX_FILTER_TRIANGLE, 0),
            S_OK);
  // R 128 and G 128 map to U and V of 0: 16 pixels of 2 bytes, all zero.
  EXPECT_EQ(static_cast<fake::Texture*>(bump.Get())->Pixels(0), Bytes(32, 0));
}

TEST(D3DXSaveTexture, DdsBytesHoldEveryLevel) {
  fake::Device dev;
  IDirect3DTexture9* t = nullptr;
  // A8 at 4 x 2 with the full chain gives levels of 8, 2 and 1 bytes, filled directly below.
  ASSERT_EQ(D3DXCreateTexture(&dev, 4, 2, 0, 0, D3DFMT_A8, D3DPOOL_MANAGED, &t), S_OK);
  ComPtr<IDirect3DTexture9> hold(t);
  auto* f = static_cast<fake::Texture*>(t);
  f->SetPixels(0, {1, 2, 3, 4, 5, 6, 7, 8});
  f->SetPixels(1, {9, 10});
  f->SetPixels(2, {11});
  ID3DXBuffer* buf = nullptr;
  ASSERT_EQ(D3DXSaveTextureToFileInMemory(&buf, D3DXIFF_DDS, t, nullptr), S_OK);
  ComPtr<ID3DXBuffer> holdBuf(buf);
  sw::image::Image img;
  // Decoding the saved DDS must give back the A8 format and each level byte for byte.
  ASSERT_EQ(sw::image::DecodeImage(buf->GetBufferPointer(), buf->GetBufferSize(), &img), S_OK);
  EXPECT_EQ(img.format, sw::image::PixelFormat::A8);
  ASSERT_EQ(img.levels.size(), 3u);
  EXPECT_EQ(img.levels[0].pixels, (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(img.levels[1].pixels, (Bytes{9, 10}));
  EXPECT_EQ(img.levels[2].pixels, (Bytes{11}));

  buf = reinterpret_cast<ID3DXBuffer*>(1);
  // PNG output is refused and clears the out pointer; a null texture is refused too.
  EXPECT_EQ(D3DXSaveTextureToFileInMemory(&buf, D3DXIFF_PNG, t, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(buf, nullptr);
  EXPECT_EQ(D3DXSaveTextureToFileInMemory(&buf, D3DXIFF_DDS, nullptr, nullptr), D3DERR_INVALIDCALL);
}

TEST(D3DXBuffer, ZeroFilledAndCounted) {
  ID3DXBuffer* b = nullptr;
  ASSERT_EQ(D3DXCreateBuffer(10, &b), S_OK);
  EXPECT_EQ(b->GetBufferSize(), 10u);
  const BYTE* p = static_cast<const BYTE*>(b->GetBufferPointer());
  EXPECT_EQ(Bytes(p, p + 10), Bytes(10, 0));
  // The count starts at 1: AddRef gives 2 and Release 1; QueryInterface returns the same object
  // with one more reference, released at once, and the last Release gives 0.
  EXPECT_EQ(b->AddRef(), 2u);
  EXPECT_EQ(b->Release(), 1u);
  ID3DXBuffer* q = nullptr;
  EXPECT_EQ(b->QueryInterface(ID3DXBuffer::iid, reinterpret_cast<void**>(&q)), S_OK);
  EXPECT_EQ(q, b);
  q->Release();
  EXPECT_EQ(b->Release(), 0u);
  // A null out pointer gives E_INVALIDARG.
  EXPECT_EQ(D3DXCreateBuffer(1, nullptr), E_INVALIDARG);
}

}  // namespace
