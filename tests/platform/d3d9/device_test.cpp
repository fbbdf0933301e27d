/*
 * Tests the DeviceTest back buffer, 64x48, by reading its pixels back with Read and At, where row
 * 0 is the top row. The tests check clears inside a viewport, a depth clear with no depth surface,
 * a pre-transformed quad that maps texels 1:1, the rule that stage 0 draws nothing when it reads a
 * missing texture, and PNG capture on Present, which is read back with libpng.
 */
#include <png.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "tests/platform/d3d9/d3d9_fixture.h"

namespace sw::d3d9::testing {
namespace {

TEST_F(DeviceTest, ClearFillsTheBackBufferAndHonoursTheViewport) {
  ASSERT_EQ(pp_.BackBufferWidth, kW);
  ASSERT_EQ(pp_.BackBufferHeight, kH);
  EXPECT_EQ(dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0), D3D_OK);
  // The viewport covers x 8..23 and y 4..13; the checks below probe just inside and just outside
  // each edge.
  D3DVIEWPORT9 vp{8, 4, 16, 10, 0.0f, 1.0f};
  ASSERT_EQ(dev_->SetViewport(&vp), D3D_OK);
  EXPECT_EQ(dev_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFF0000, 1.0f, 0), D3D_OK);
  auto px = Read();
  EXPECT_EQ(At(px, 0, 0), 0xFF102030u);
  EXPECT_EQ(At(px, 8, 4), 0xFFFF0000u);     // top-left of the viewport (row 0 = top)
  EXPECT_EQ(At(px, 23, 13), 0xFFFF0000u);   // bottom-right inside
  EXPECT_EQ(At(px, 24, 13), 0xFF102030u);
  EXPECT_EQ(At(px, 8, 14), 0xFF102030u);
  EXPECT_EQ(At(px, 7, 4), 0xFF102030u);
}

TEST_F(DeviceTest, ZBufferClearWithoutDepthSurfaceSucceeds) {
  ASSERT_EQ(dev_->SetDepthStencilSurface(nullptr), D3D_OK);
  EXPECT_EQ(dev_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
  // A non-null marker: the check below proves that the failed call writes null.
  IDirect3DSurface9* ds = reinterpret_cast<IDirect3DSurface9*>(1);
  EXPECT_EQ(dev_->GetDepthStencilSurface(&ds), D3DERR_NOTFOUND);
  EXPECT_EQ(ds, nullptr);
}

TEST_F(DeviceTest, PreTransformedQuadCoversExactlyEveryPixelWithTexelCentres) {
  // Each texel of a kW x kH texture has its own colour; the quad maps it 1:1.
  IDirect3DTexture9* tex = MakeArgb(kW, kH, [](UINT x, UINT y) -> DWORD {
    // Red is x*4 (at most 252) and green is y*5 (at most 235), so every texel has a different
    // colour and any off-by-one in the mapping shows.
    return 0xFF000000u | (x * 4) << 16 | (y * 5) << 8 | ((x + y) & 0xFF);
  });
  dev_->SetRenderState(D3DRS_LIGHTING, FALSE);
  dev_->SetRenderState(D3DRS_ZENABLE, FALSE);
  dev_->SetTexture(0, tex);
  dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
  // DrawQuad moves each corner by -0.5, which puts texel centres on pixel centres.
  DrawQuad(0, 0, kW, kH);
  auto px = Read();
  int wrong = 0;
  for (UINT y = 0; y < kH; ++y)
    for (UINT x = 0; x < kW; ++x)
      wrong += At(px, x, y) != (0xFF000000u | (x * 4) << 16 | (y * 5) << 8 | ((x + y) & 0xFF));
  EXPECT_EQ(wrong, 0) << std::hex << At(px, 0, 0) << " " << At(px, 1, 0) << " " << At(px, 0, 1) << " " << At(px, 63, 47);
  dev_->SetTexture(0, nullptr);
  tex->Release();
}

TEST_F(DeviceTest, MissingStageZeroTextureDrawsNothing) {
  dev_->SetRenderState(D3DRS_LIGHTING, FALSE);
  dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0);
  dev_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  dev_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  // Stage 0 reads a texture while none is bound, so the quad leaves the clear colour in place.
  DrawQuad(0, 0, kW, kH, 0xFFFFFFFF);
  auto px = Read();
  EXPECT_EQ(At(px, kW / 2, kH / 2), 0xFF336699u);
  // Stage 0 reading only the diffuse colour still draws.
  dev_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  dev_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  DrawQuad(0, 0, kW, kH, 0xFFFF8000);
  px = Read();
  EXPECT_EQ(At(px, kW / 2, kH / 2), 0xFFFF8000u);
}

TEST_F(DeviceTest, PresentWritesTheCapturedImage) {
  // The capture folder need not exist yet; with a capture limit of two frames the third
  // is presented but not written.
  const std::string dir = ::testing::TempDir() + "capture-" + std::to_string(getpid()) + "/frames";
  setenv("SCENEWEAVER_CAPTURE", dir.c_str(), 1);
  setenv("SCENEWEAVER_CAPTURE_FRAMES", "2", 1);
  dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204080, 1.0f, 0);
  for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(dev_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  unsetenv("SCENEWEAVER_CAPTURE");
  unsetenv("SCENEWEAVER_CAPTURE_FRAMES");
  // Files are named unit<N>-<five-digit frame>.png; the limit of 2 lets frames 00000 and 00001
  // through and stops 00002.
  const std::string unit = dir + "/unit" + std::to_string(gl_->unit());
  EXPECT_TRUE(std::filesystem::exists(unit + "-00001.png"));
  EXPECT_FALSE(std::filesystem::exists(unit + "-00002.png"));
  const std::string path = unit + "-00000.png";
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&img, path.c_str())) << path;
  // On a little-endian host, BGRA bytes read as a DWORD give 0xAARRGGBB, so they compare directly
  // with the clear colour.
  img.format = PNG_FORMAT_BGRA;
  ASSERT_EQ(img.width, kW);
  ASSERT_EQ(img.height, kH);
  std::vector<DWORD> px(kW * kH);
  ASSERT_TRUE(png_image_finish_read(&img, nullptr, px.data(), 0, nullptr));
  EXPECT_EQ(px[0], 0xFF204080u);
  EXPECT_EQ(px[kW * kH - 1], 0xFF204080u);
  // Removes the per-process capture folder, the parent of frames.
  std::filesystem::remove_all(std::filesystem::path(dir).parent_path());
}

}  // namespace
}  // namespace sw::d3d9::testing
