// Where a texture is clear, and a blended textured quad drawn only around those parts:
// the same pixels as the whole quad.
#include <cstring>
#include <vector>

#include "render/ScissoredParts.h"
#include "render/TextureClearSpans.h"
#include "render/Vertices.h"
#include "tests/render/render_fixture.h"

namespace {

// Each test here runs on a 64 x 64 target whose fixture turns culling off, so the mirrored quad
// below still draws.
class ScissoredPartsTest : public render_test::DeviceFixture<64, 64> {
 protected:
  // A managed texture of the given format and levels, every level filled by alpha(level, x, y)
  // (colour bytes 0x80).
  template <class F>
  IDirect3DTexture9* MakeAlpha(UINT w, UINT h, UINT levels, D3DFORMAT format, F alpha) {
    IDirect3DTexture9* t = nullptr;
    EXPECT_EQ(dev_->CreateTexture(w, h, levels, 0, format, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
    if (!t) return nullptr;
    // A8 texels hold only alpha, in byte 0; the four-byte formats keep it in byte 3, the high byte
    // of 0xAARRGGBB, and for X8R8G8B8 that byte is written but is not alpha.
    const UINT bytes = format == D3DFMT_A8 ? 1 : 4, at = format == D3DFMT_A8 ? 0 : 3;
    for (UINT level = 0; level < levels; ++level) {
      D3DLOCKED_RECT lr{};
      EXPECT_EQ(t->LockRect(level, &lr, nullptr, 0), D3D_OK);
      // Each level halves both sides, so 16 x 8 gives 8 x 4 at level 1; rows are stepped by Pitch,
      // which may be wider than the texels in them.
      for (UINT y = 0; y < (h >> level); ++y)
        for (UINT x = 0; x < (w >> level); ++x) {
          BYTE* texel = static_cast<BYTE*>(lr.pBits) + y * lr.Pitch + x * bytes;
          for (UINT b = 0; b < bytes; ++b) texel[b] = 0x80;
          // Written after the colour bytes so the alpha overrides the 0x80 placed at that byte.
          texel[at] = static_cast<BYTE>(alpha(level, x, y));
        }
      t->UnlockRect(level);
    }
    return t;
  }

  void DrawQuad(IDirect3DTexture9* t, float x0, float y0, float x1, float y1, float u0, float u1) {
    // Corners in strip order: top-left, top-right, bottom-left, bottom-right. The texture
    // coordinates run from u0 at x0 to u1 at x1 and from 0 at y0 to 1 at y1, so giving x0 > x1
    // mirrors the picture.
    const DX_V::PRCT v[4] = {{x0, y0, 0.5f, 1, 0xFFFFFFFF, u0, 0},
                             {x1, y0, 0.5f, 1, 0xFFFFFFFF, u1, 0},
                             {x0, y1, 0.5f, 1, 0xFFFFFFFF, u0, 1},
                             {x1, y1, 0.5f, 1, 0xFFFFFFFF, u1, 1}};
    dev_->SetTexture(0, t);
    dev_->SetFVF(DX_V::PRCT::FVF);
    dev_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(DX_V::PRCT));
  }
};

TEST_F(ScissoredPartsTest, TheClearSpanKeepsSamplesOffTexelsThatShow) {
  // 16 x 8: columns 4 to 11 of rows 2 to 5 clear, every other texel shows; a second level
  // (8 x 4) clear in columns 2 to 5 of every row.
  const auto alpha = [](UINT level, UINT x, UINT y) {
    // Level 1 (8 x 4) is clear in columns 2 to 5 of every row.
    if (level == 1) return (x >= 2 && x <= 5) ? 0 : 9;
    return (y >= 2 && y <= 5 && x >= 4 && x <= 11) ? 0 : 9;
  };
  struct Case {
    const char* name;
    UINT levels;  // levels read
    float top, bottom;
    float left, right;  // the span wanted (left >= right: empty)
  };
  // Clear columns 4 to 11 cover u 4/16 to 12/16, and the wanted span 5/16 to 11/16 stays one texel
  // inside. With top 0.30, a filtered sample reaches row 1, which shows, so the span is empty.
  // Reading level 1 as well clears only u 2/8 to 6/8 there, kept in to 3/8 to 5/8 (6/16 to 10/16),
  // which is narrower than level 0's span.
  const Case cases[] = {
      {"inside the clear rows", 1, 0.45f, 0.55f, 5.0f / 16, 11.0f / 16},
      {"a sample reaching a row that shows", 1, 0.30f, 0.55f, 1, 0},
      {"a sample reaching past the top edge", 1, 0.05f, 0.10f, 1, 0},
      {"the second level narrows it", 2, 0.45f, 0.55f, 3.0f / 8, 5.0f / 8},
  };
  // Made with two levels so the last case can read both; the other cases read level 0 only.
  IDirect3DTexture9* t = MakeAlpha(16, 8, 2, D3DFMT_A8R8G8B8, alpha);
  ASSERT_NE(t, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextureClearMap map;
    ASSERT_TRUE(map.Read(t, c.levels));
    const TextureUSpan got = map.ClearSpan(c.top, c.bottom);
    // An empty span is expected exactly where the case gives left >= right, and bounds are
    // compared only when the span is not empty.
    EXPECT_EQ(got.Empty(), !(c.left < c.right));
    if (!got.Empty()) {
      EXPECT_FLOAT_EQ(got.left, c.left);
      EXPECT_FLOAT_EQ(got.right, c.right);
    }
  }
  t->Release();
  // X8R8G8B8 has no alpha to read, so Read fails and the map then reports no clear span at all.
  IDirect3DTexture9* opaque = MakeAlpha(16, 8, 1, D3DFMT_X8R8G8B8, alpha);
  TextureClearMap map;
  EXPECT_FALSE(map.Read(opaque, 1));
  EXPECT_TRUE(map.ClearSpan(0.45f, 0.55f).Empty());
  opaque->Release();
}

TEST_F(ScissoredPartsTest, TheQuadDrawnAroundItsClearPartsGivesTheSamePixels) {
  // Under the quad a picture of every colour; over it a 16 x 16 texture, clear within a
  // circle and showing in graded alpha around it, bilinearly filtered and blended by
  // its alpha.
  IDirect3DTexture9* under = MakeTexture(64, 64, [](UINT x, UINT y) {
    // Opaque, with colour built from x and y, so a pixel drawn in the wrong place differs from its
    // neighbours.
    return 0xFF000000u | (x * 4u) << 16 | (y * 4u) << 8 | ((x * 7u + y * 3u) & 0xFFu);
  });
  IDirect3DTexture9* over = MakeAlpha(16, 16, 1, D3DFMT_A8R8G8B8, [](UINT, UINT x, UINT y) {
    const int dx = static_cast<int>(x) - 8, dy = static_cast<int>(y) - 7;
    // Texels within distance sqrt(30) of (8, 7) have alpha 0; all others have alpha 1 to 255 and
    // never 0, so only the circle is clear.
    return dx * dx + dy * dy < 30 ? 0u : 1u + (x * 37u + y * 11u) % 255u;
  });
  ASSERT_NE(under, nullptr);
  ASSERT_NE(over, nullptr);
  struct Case {
    const char* name;
    float x0, y0, x1, y1, u0, u1;
  };
  // Fractional edges, a mirrored quad (x0 > x1) and a quad larger than the target, so that
  // clipping to the bounds is tested.
  const Case cases[] = {
      {"inside the target", 4.5f, 2.0f, 60.25f, 61.5f, 0, 1},
      {"mirrored", 60.0f, 3.0f, 5.0f, 58.0f, 0, 1},
      {"past the target's edges", -20.0f, -15.5f, 83.0f, 79.0f, 0, 1},
  };
  // Bilinear filtering means a pixel near the circle's edge also takes texels that show, so the
  // clear span has to allow for them.
  dev_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  dev_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  TextureClearMap map;
  ASSERT_TRUE(map.Read(over, 1));
  const RECT bounds{0, 0, 64, 64};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<DWORD> pixels[2];
    std::vector<RECT> rects;
    // Pass 0 draws the whole quad and pass 1 draws only inside the rectangles. Each pass first
    // redraws the picture underneath with blending off, so both passes start from the same pixels.
    for (int parts = 0; parts < 2; ++parts) {
      dev_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
      // The -0.5 offsets put texel centres on pixel centres, 64 texels across 64 pixels.
      DrawQuad(under, -0.5f, -0.5f, 63.5f, 63.5f, 0, 1);
      dev_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
      dev_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
      dev_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
      const auto draw = [&] { DrawQuad(over, c.x0, c.y0, c.x1, c.y1, c.u0, c.u1); };
      if (parts) {
        // The mapping of a pre-transformed quad: its corners' positions.
        rects = PartsAroundClear(map, QuadOnTarget{c.x0, c.x1, c.y0, c.y1}, bounds, 5);
        DrawInRects(dev_, rects, draw);
      } else {
        draw();
      }
      dev_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
      pixels[parts] = Read();
    }
    // The rects come from pass 1, the last pass, so their area is the part actually drawn.
    long area = 0;
    for (const RECT& r : rects) area += (r.right - r.left) * (r.bottom - r.top);
    // The limit is 3686 of the 4096 pixels, which fails if the rectangles cover nearly the whole
    // target.
    EXPECT_LT(area, 64 * 64 * 9 / 10) << "the clear middle is left out";
    ASSERT_EQ(pixels[0].size(), pixels[1].size());
    // Compared byte for byte, with no tolerance.
    EXPECT_EQ(std::memcmp(pixels[0].data(), pixels[1].data(), pixels[0].size() * sizeof(DWORD)), 0);
    // Starts at TRUE so the check cannot pass if GetRenderState does not write; DrawInRects must
    // leave the scissor test off.
    DWORD scissor = TRUE;
    dev_->GetRenderState(D3DRS_SCISSORTESTENABLE, &scissor);
    EXPECT_EQ(scissor, static_cast<DWORD>(FALSE)) << "the scissor test is put back";
  }
  dev_->SetTexture(0, nullptr);
  under->Release();
  over->Release();
}

TEST_F(ScissoredPartsTest, WithoutAClearSpanTheBoundsAreOneRectangle) {
  TextureClearMap empty;
  const RECT bounds{3, 4, 50, 60};
  // With nothing read, the result is the bounds themselves, not the quad's larger extent.
  const std::vector<RECT> rects = PartsAroundClear(empty, QuadOnTarget{0, 64, 0, 64}, bounds, 8);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].left, 3);
  EXPECT_EQ(rects[0].top, 4);
  EXPECT_EQ(rects[0].right, 50);
  EXPECT_EQ(rects[0].bottom, 60);
}

}  // namespace
