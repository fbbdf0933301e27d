// Quads with pictures from the program's resources and square picture copies.
#include <cstdint>

#include "platform/win32/resource_table.h"
#include "render/ImageQuad2D.h"
#include "tests/render/render_fixture.h"

namespace {

using render_test::Rgb;

// A 32-bit top-down TGA of 2 x 2 texels: red, green / blue, white.
std::vector<BYTE> Tga2x2() {
  std::vector<BYTE> b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 32, 0x28};
  for (uint32_t c : {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu})
    for (int s = 0; s < 32; s += 8) b.push_back(static_cast<BYTE>(c >> s));
  return b;
}

class ImageQuadTest : public render_test::DeviceFixture<96, 48> {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    bytes_ = Tga2x2();
    entry_ = {u"DDS", 0, 5, bytes_.data(), static_cast<DWORD>(bytes_.size())};
    table_ = {&entry_, 1};
    previous_ = SetProgramResources(&table_);
  }
  void TearDown() override {
    SetProgramResources(previous_);
    DeviceFixture::TearDown();
  }
  std::vector<BYTE> bytes_;
  ResourceEntry entry_{};
  ProgramResourceTable table_{};
  const ProgramResourceTable* previous_ = nullptr;
};

TEST_F(ImageQuadTest, ResourcePictureIsShownOnTheCentredSquare) {
  TexturedQuad q;
  q.SetResourceCentred(5);
  ASSERT_NE(q.texture, nullptr);
  // S = 32 at (32, 8); the 2 x 2 picture sits unscaled in the top-left of its texture,
  // so the square shows one quarter red at its top-left.
  dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1, 0);
  q.Bind();
  ASSERT_EQ(dev_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
  auto px = Read();
  D3DSURFACE_DESC d{};
  q.texture->GetLevelDesc(0, &d);
  const UINT cell = 32 / d.Width;  // screen pixels per texel
  EXPECT_EQ(Rgb(At(px, 32, 8)), 0xFF0000u);
  EXPECT_EQ(Rgb(At(px, 32 + cell, 8)), 0x00FF00u);
  EXPECT_EQ(Rgb(At(px, 32, 8 + cell)), 0x0000FFu);
  EXPECT_EQ(Rgb(At(px, 31, 8)), 0u);   // left of the square
  EXPECT_EQ(Rgb(At(px, 64, 40)), 0u);  // below the square

  // An id the program does not hold leaves the quad without a texture: it draws nothing.
  q.SetResourceCentred(6);
  EXPECT_EQ(q.texture, nullptr);
  dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1, 0);
  q.Bind();
  dev_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  px = Read();
  EXPECT_EQ(Rgb(At(px, 48, 24)), 0u);
}

TEST_F(ImageQuadTest, SquareCopyHasTheRequestedSideAndThePicture) {
  IDirect3DTexture9* source = MakeTexture(4, 2, [](UINT x, UINT) {
    return x < 2 ? 0xFFFF0000u : 0xFF0000FFu;
  });
  struct Case {
    int n;
    UINT side;
  } cases[] = {{0, 128}, {2, 512}, {-3, 128}, {6, 4096}};
  for (Case c : cases) {
    SCOPED_TRACE(c.n);
    ImageQuad2D quad;
    ASSERT_EQ(CopyToSquareTexture(c.n, quad, source), D3D_OK);
    ASSERT_TRUE(quad.picture.texture);
    D3DSURFACE_DESC d{};
    quad.picture.texture->GetLevelDesc(0, &d);
    EXPECT_EQ(d.Width, c.side);
    EXPECT_EQ(d.Height, c.side);
    if (c.n == 2) {
      D3DLOCKED_RECT lr{};
      ASSERT_EQ(quad.picture.texture->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
      const auto* row = static_cast<const DWORD*>(lr.pBits);
      EXPECT_EQ(Rgb(row[10]), 0xFF0000u);   // left half red
      EXPECT_EQ(Rgb(row[500]), 0x0000FFu);  // right half blue
      quad.picture.texture->UnlockRect(0);
    }
  }
  ImageQuad2D quad;
  quad.picture.texture = ComPtr<IDirect3DTexture9>::Share(source);
  EXPECT_NE(CopyToSquareTexture(1, quad, nullptr), D3D_OK);
  EXPECT_FALSE(quad.picture.texture);
  source->Release();
}

}  // namespace
