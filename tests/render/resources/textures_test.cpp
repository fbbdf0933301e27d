// Textures from program resources, modules and memory; texture copies and saves; the
// back buffer's description; TextureInfo sizes.
#include <cmath>

#include "document/TextureSet.h"
#include "render/D3DHelpers.h"
#include "render/ResourceTextures.h"
#include "render/TextureInfo.h"
#include "resource_fixture.h"

namespace {

using namespace restest;

// A 300 x 200 picture: red left half, blue right half, a green bottom row.
Bytes Halves() {
  // TGA rows run top row first, so y 199 is the bottom row.
  return Tga(300, 200, [](int x, int y) -> std::uint32_t {
    if (y == 199) return 0xFF00FF00;
    return x < 150 ? 0xFFFF0000 : 0xFF0000FF;
  });
}

class ResourceTextures : public ResourceDeviceTest {
 protected:
  // Called from TearDown before the device is released.
  void ReleaseDeviceObjects() override { SafeRelease(texture_); }
  IDirect3DTexture9* texture_ = nullptr;
};

TEST_F(ResourceTextures, ProgramPictureIsPlacedUnscaledInAPowerOfTwoTexture) {
  ProgramResources program;
  program.Add(5, Halves());
  // The texture gets the next powers of two above 300 x 200, which is 512 x 256.
  ASSERT_EQ(LoadResourceTexture(&texture_, 5, false), S_OK);
  const D3DSURFACE_DESC d = LevelDesc(texture_);
  EXPECT_EQ(d.Width, 512u);
  EXPECT_EQ(d.Height, 256u);
  EXPECT_EQ(texture_->GetLevelCount(), 1u);
  // Texel for texel where the picture is, nothing beyond it.
  EXPECT_EQ(Texel(texture_, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(Texel(texture_, 149, 0), 0xFFFF0000u);
  EXPECT_EQ(Texel(texture_, 150, 0), 0xFF0000FFu);
  EXPECT_EQ(Texel(texture_, 299, 199), 0xFF00FF00u);
  // Column 300 and row 200 are the first beyond the picture, and they hold zero.
  EXPECT_EQ(Texel(texture_, 300, 0), 0u);
  EXPECT_EQ(Texel(texture_, 0, 200), 0u);
}

TEST_F(ResourceTextures, DrawnPicturesShowTheirPlacementOnScreen) {
  // The 300 x 200 picture stretched over the whole 64 x 48 target: unscaled in its
  // 512 x 256 texture it covers 37.5 x 37.5 pixels from the top-left; scaled it covers all.
  ProgramResources program;
  // Each case's x and y are in target pixels. Red ends at 150/512 * 64 = 18.75, so x 28 is blue,
  // and x 50 and y 42 lie past 37.5 in the unscaled texture. The scaled texture fills the target,
  // so x 50 is blue and y 42 is red.
  program.Add(5, Halves());
  const Bytes bytes = Halves();
  D3DXIMAGE_INFO info{};
  IDirect3DTexture9* scaled = nullptr;
  ASSERT_EQ(LoadResourceTexture(&texture_, 5, false), S_OK);
  ASSERT_EQ(LoadTextureFromMemory(&info, static_cast<UINT>(bytes.size()), bytes.data(), &scaled), S_OK);
  const struct {
    IDirect3DTexture9* texture;
    UINT x, y;
    DWORD rgb;
  } cases[] = {
      {texture_, 4, 4, 0xFF0000}, {texture_, 28, 4, 0x0000FF}, {texture_, 50, 4, 0},  {texture_, 4, 42, 0},
      {scaled, 4, 4, 0xFF0000},   {scaled, 50, 4, 0x0000FF},   {scaled, 4, 42, 0xFF0000},
  };
  IDirect3DTexture9* drawn = nullptr;
  std::vector<DWORD> px;
  for (const auto& c : cases) {
    // Cases are grouped by texture, so each texture is drawn and read once.
    if (c.texture != drawn) {
      drawn = c.texture;
      // The draw covers the whole target, so the expected 0 beyond the picture comes from the
      // texture's zero texels, not from the grey clear.
      dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF808080, 1.0f, 0);
      dev_->SetTexture(0, drawn);
      DrawQuad(0, 0, kW, kH);
      px = Read();
    }
    // Only RGB is compared, within 2 per channel.
    EXPECT_THAT(At(px, c.x, c.y) & 0xFFFFFF, sw::d3d9::testing::ColorNear(c.rgb, 2)) << c.x << "," << c.y;
  }
  dev_->SetTexture(0, nullptr);
  scaled->Release();
}

TEST_F(ResourceTextures, ProgramPictureWithMipLevelsHasAFullChain) {
  ProgramResources program;
  program.Add(5, Solid(16, 8, 0xFF336699));
  ASSERT_EQ(LoadResourceTexture(&texture_, 5, true), S_OK);
  // 16x8, 8x4, 4x2, 2x1, 1x1.
  EXPECT_EQ(texture_->GetLevelCount(), 5u);  // 16x8 down to 1x1
}

TEST_F(ResourceTextures, MissingOrDamagedPicturesFailAndLeaveTheOutputAlone) {
  ProgramResources program;
  program.Add(6, Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'});
  // An id that was never added gives E_FAIL exactly; damaged data need only fail.
  EXPECT_EQ(LoadResourceTexture(&texture_, 77, false), E_FAIL);
  EXPECT_EQ(texture_, nullptr);
  EXPECT_TRUE(FAILED(LoadResourceTexture(&texture_, 6, false)));
  EXPECT_EQ(texture_, nullptr);
  D3DXIMAGE_INFO info{};
  EXPECT_TRUE(FAILED(LoadTextureFromMemory(&info, 0, nullptr, &texture_)));
  EXPECT_TRUE(FAILED(LoadModuleResourceTexture(nullptr, 77, &texture_, &info)));
  EXPECT_EQ(texture_, nullptr);
  // A failed module load leaves info as it was.
  EXPECT_EQ(info.Width, 0u);
}

TEST_F(ResourceTextures, MemoryAndModulePicturesAreScaledToFillAndReportTheirOwnSize) {
  ModuleDir modules;
  modules.Write("pics", {Dds(9, Halves())});
  HMODULE module = LoadLibraryW(u"pics.dll");
  ASSERT_NE(module, nullptr);
  const Bytes bytes = Halves();
  for (bool fromModule : {false, true}) {
    SCOPED_TRACE(fromModule ? "module" : "memory");
    D3DXIMAGE_INFO info{};
    // Both paths give a 512 x 256 texture while info keeps the picture's own 300 x 200.
    const HRESULT hr = fromModule ? LoadModuleResourceTexture(module, 9, &texture_, &info)
                                  : LoadTextureFromMemory(&info, static_cast<UINT>(bytes.size()), bytes.data(), &texture_);
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(info.Width, 300u);
    EXPECT_EQ(info.Height, 200u);
    const D3DSURFACE_DESC d = LevelDesc(texture_);
    EXPECT_EQ(d.Width, 512u);
    EXPECT_EQ(d.Height, 256u);
    EXPECT_EQ(texture_->GetLevelCount(), 1u);
    // The picture covers the whole texture: the blue half reaches the right edge.
    EXPECT_THAT(Texel(texture_, 511, 100), sw::d3d9::testing::ColorNear(0xFF0000FFu, 2));
    EXPECT_THAT(Texel(texture_, 10, 100), sw::d3d9::testing::ColorNear(0xFFFF0000u, 2));
    SafeRelease(texture_);
  }
}

TEST_F(ResourceTextures, CopyScalesLevelZeroIntoAFullChain) {
  const Bytes bytes = Halves();
  D3DXIMAGE_INFO info{};
  ASSERT_EQ(LoadTextureFromMemory(&info, static_cast<UINT>(bytes.size()), bytes.data(), &texture_), S_OK);
  IDirect3DTexture9* copy = nullptr;
  // Requesting 64 x 32 gives 7 levels, from 64x32 down to 1x1.
  ASSERT_EQ(CopyTexture(64, 32, texture_, D3DFMT_A8R8G8B8, &copy), S_OK);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(LevelDesc(copy).Width, 64u);
  EXPECT_EQ(copy->GetLevelCount(), 7u);
  // Columns 2 and 61 lie in the red and blue halves of the scaled-down picture.
  EXPECT_THAT(Texel(copy, 2, 10), sw::d3d9::testing::ColorNear(0xFFFF0000u, 2));
  EXPECT_THAT(Texel(copy, 61, 10), sw::d3d9::testing::ColorNear(0xFF0000FFu, 2));
  copy->Release();
  IDirect3DTexture9* none = nullptr;
  // A null source fails and leaves the output null.
  EXPECT_TRUE(FAILED(CopyTexture(64, 32, nullptr, D3DFMT_A8R8G8B8, &none)));
  EXPECT_EQ(none, nullptr);
}

TEST_F(ResourceTextures, SavedTextureLoadsBackAsTheSamePicture) {
  const Bytes bytes = Solid(8, 4, 0xFF112233);
  D3DXIMAGE_INFO info{};
  ASSERT_EQ(LoadTextureFromMemory(&info, static_cast<UINT>(bytes.size()), bytes.data(), &texture_), S_OK);
  ID3DXBuffer* saved = nullptr;
  ASSERT_EQ(SaveTextureToMemory(texture_, &saved), S_OK);
  ASSERT_GE(saved->GetBufferSize(), 4u);
  // Saved data starts with the "DDS " magic.
  EXPECT_EQ(std::memcmp(saved->GetBufferPointer(), "DDS ", 4), 0);
  IDirect3DTexture9* again = nullptr;
  ASSERT_EQ(LoadTextureFromMemory(&info, saved->GetBufferSize(), saved->GetBufferPointer(), &again), S_OK);
  EXPECT_EQ(info.Width, 8u);
  EXPECT_EQ(info.Height, 4u);
  // This solid colour comes back exactly, with no tolerance.
  EXPECT_EQ(Texel(again, 7, 3), 0xFF112233u);
  again->Release();
  saved->Release();
}

TEST_F(ResourceTextures, BackBufferDescriptionIsTheWindowSizeAndZeroWithoutADevice) {
  const D3DSURFACE_DESC d = GetBackBufferDesc();
  EXPECT_EQ(d.Width, kW);
  EXPECT_EQ(d.Height, kH);
  // Without a current device, the description is all zero.
  CurrentDevice = nullptr;
  const D3DSURFACE_DESC none = GetBackBufferDesc();
  EXPECT_EQ(none.Width, 0u);
  EXPECT_EQ(none.Height, 0u);
}

TEST(TextureInfoSizes, AspectIsHeightOverWidthAndOneForAMissingSize) {
  const struct {
    UINT w, h;
    float aspect;
  } cases[] = {{256, 128, 0.5f}, {512, 256, 0.5f}, {800, 600, 0.75f}, {0, 0, 1.0f}, {0, 100, 1.0f}, {100, 0, 1.0f}};
  for (const auto& c : cases) {
    TextureInfo info;
    D3DXIMAGE_INFO image{};
    image.Width = c.w;
    image.Height = c.h;
    info.Assign(image, nullptr);
    EXPECT_EQ(info.width, c.w);
    EXPECT_FLOAT_EQ(info.aspect, c.aspect) << c.w << "x" << c.h;
  }
  TextureInfo fromEmpty;
  fromEmpty.width = 5;
  // An empty set resets the info to width 0, aspect 1 and no texture, overwriting the 5.
  TextureInfo::FromFirst(TextureSet{}, fromEmpty);
  EXPECT_EQ(fromEmpty.width, 0u);
  EXPECT_EQ(fromEmpty.aspect, 1.0f);
  EXPECT_FALSE(fromEmpty.texture);
}

}  // namespace
