// Source-over blending of fragments whose alpha is exactly one may be left out by the
// device (it equals drawing without blending); every draw whose alpha may be below one,
// or whose blend is not source-over, must still blend. Checked on real pixels.
#include <epoxy/gl.h>

#include <functional>
#include <vector>

#include "tests/platform/d3d9/d3d9_fixture.h"

namespace sw::d3d9::testing {
namespace {

using ::testing::Each;

struct OpaqueBlendCase {
  const char* name;
  D3DFORMAT format;
  DWORD texel;
  DWORD alphaOp, alphaArg1;
  bool secondStageHalvesAlpha;
  DWORD destBlend;
  DWORD expected;  // over the destination 0xFF2060A0
};

struct TexturedVertex {
  float x, y, z, rhw, u, v;
};

class OpaqueBlendTest : public UnlitDeviceTest {
 protected:
  // Draws with draw() twice over the cleared surface: as the state stands, then with a
  // pass-through second stage, which keeps the general program. Only the first may take
  // the short "texture as is" program, and does exactly when shortProgram; both give the
  // same pixels.
  void ExpectShortProgramGivesTheGeneralPixels(IDirect3DSurface9* surface, const char* name, bool shortProgram,
                                               const std::function<void()>& draw) {
    std::vector<DWORD> drawn[2];
    for (int general = 0; general < 2; ++general) {
      dev_->SetTextureStageState(1, D3DTSS_COLOROP, general ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE);
      dev_->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
      dev_->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
      dev_->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
      dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF2060A0, 1.0f, 0);
      const uint64_t before = gl_->stats().textureAsIsDraws;
      draw();
      EXPECT_EQ(gl_->stats().textureAsIsDraws - before, !general && shortProgram ? 1u : 0u)
          << name << (general ? " (general)" : "");
      drawn[general] = Read(surface);
    }
    EXPECT_EQ(drawn[0], drawn[1]) << name;
  }
};

TEST_F(OpaqueBlendTest, SourceOverOfOpaqueTexelsEqualsTheTexelAndEverythingElseStillBlends) {
  constexpr DWORD kHalf = D3DCOLOR_ARGB(0xC0, 0x8F, 0x50, 0x50);  // 0x80FF4000 over the target
  const OpaqueBlendCase cases[] = {
      // A format without alpha samples alpha 1, whatever its unused byte holds.
      {"opaque format", D3DFMT_X8R8G8B8, 0x00FF4000, D3DTOP_SELECTARG1, D3DTA_TEXTURE, false,
       D3DBLEND_INVSRCALPHA, 0xFFFF4000},
      {"alpha in the texel", D3DFMT_A8R8G8B8, 0x80FF4000, D3DTOP_SELECTARG1, D3DTA_TEXTURE, false,
       D3DBLEND_INVSRCALPHA, kHalf},
      {"opaque texel times half diffuse", D3DFMT_X8R8G8B8, 0x00FF4000, D3DTOP_MODULATE, D3DTA_TEXTURE,
       false, D3DBLEND_INVSRCALPHA, kHalf},
      {"complemented opaque alpha", D3DFMT_X8R8G8B8, 0x00FF4000, D3DTOP_SELECTARG1,
       D3DTA_TEXTURE | D3DTA_COMPLEMENT, false, D3DBLEND_INVSRCALPHA, 0xFF2060A0},
      {"second stage takes the diffuse alpha", D3DFMT_X8R8G8B8, 0x00FF4000, D3DTOP_SELECTARG1,
       D3DTA_TEXTURE, true, D3DBLEND_INVSRCALPHA, kHalf},
      {"additive", D3DFMT_X8R8G8B8, 0x00FF4000, D3DTOP_SELECTARG1, D3DTA_TEXTURE, false, D3DBLEND_ONE,
       D3DCOLOR_ARGB(0xFF, 0xFF, 0xA0, 0xA0)},
  };
  IDirect3DTexture9* target = nullptr;
  IDirect3DSurface9* surface = nullptr;
  MakeTarget(8, 8, &target, &surface);
  dev_->SetRenderTarget(0, surface);
  for (const OpaqueBlendCase& c : cases) {
    static DWORD texel;
    texel = c.texel;
    IDirect3DTexture9* tex = MakeArgb(1, 1, [](UINT, UINT) { return texel; }, c.format);
    dev_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF2060A0, 1.0f, 0);
    dev_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev_->SetRenderState(D3DRS_DESTBLEND, c.destBlend);
    dev_->SetTexture(0, tex);
    dev_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    dev_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    dev_->SetTextureStageState(0, D3DTSS_ALPHAOP, c.alphaOp);
    dev_->SetTextureStageState(0, D3DTSS_ALPHAARG1, c.alphaArg1);
    dev_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    dev_->SetTextureStageState(1, D3DTSS_COLOROP, c.secondStageHalvesAlpha ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE);
    dev_->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
    dev_->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    dev_->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    DrawQuad(0, 0, 8, 8, 0x80FFFFFF);
    EXPECT_THAT(Read(surface), Each(ColorNear(c.expected, 2))) << c.name;
    dev_->SetTexture(0, nullptr);
    tex->Release();
  }
  dev_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  surface->Release();
  target->Release();
}

// A texture with an alpha channel whose texels all have alpha 255 is drawn like a
// format without alpha; one texel below 255, texels written again with less alpha, or a
// transparent border reached by the coordinates must still blend.
struct AlphaOneCase {
  const char* name;
  DWORD secondTexel;       // the right texel of a 2 x 1 texture whose left one is opaque
  DWORD rewrittenTexel;    // both texels after a second lock (0: no second lock)
  DWORD address;
  DWORD borderColour;
  bool blends;             // GL blending stays on for the draw
  DWORD expectedLeft, expectedRight;  // over the destination 0xFF2060A0
};

TEST_F(OpaqueBlendTest, TexelsAllOfAlphaOneDrawWithoutBlendingAndAnythingLessStillBlends) {
  constexpr DWORD kHalf = D3DCOLOR_ARGB(0xC0, 0x8F, 0x50, 0x50);  // 0x80FF4000 over the target
  const AlphaOneCase cases[] = {
      {"every texel opaque", 0xFFFF4000, 0, D3DTADDRESS_CLAMP, 0, false, 0xFFFF4000, 0xFFFF4000},
      {"one texel half transparent", 0x80FF4000, 0, D3DTADDRESS_CLAMP, 0, true, 0xFFFF4000, kHalf},
      {"written again half transparent", 0xFFFF4000, 0x80FF4000, D3DTADDRESS_CLAMP, 0, true, kHalf,
       kHalf},
      {"written again opaque", 0x80FF4000, 0xFFFF4000, D3DTADDRESS_CLAMP, 0, false, 0xFFFF4000,
       0xFFFF4000},
      // u runs to 2: the right half of the quad samples the border.
      {"transparent border", 0xFFFF4000, 0, D3DTADDRESS_BORDER, 0x00000000, true, 0xFFFF4000,
       0xFF2060A0},
      {"opaque border", 0xFFFF4000, 0, D3DTADDRESS_BORDER, 0xFF0000FF, false, 0xFFFF4000, 0xFF0000FF},
  };
  IDirect3DTexture9* target = nullptr;
  IDirect3DSurface9* surface = nullptr;
  MakeTarget(8, 8, &target, &surface);
  dev_->SetRenderTarget(0, surface);
  for (const AlphaOneCase& c : cases) {
    static DWORD second;
    second = c.secondTexel;
    IDirect3DTexture9* tex = MakeArgb(2, 1, [](UINT x, UINT) { return x == 0 ? 0xFFFF4000u : second; });
    if (c.rewrittenTexel) {
      D3DLOCKED_RECT lr{};
      ASSERT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3D_OK);
      const DWORD both[2] = {c.rewrittenTexel, c.rewrittenTexel};
      std::memcpy(lr.pBits, both, sizeof both);
      tex->UnlockRect(0);
    }
    dev_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF2060A0, 1.0f, 0);
    dev_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    dev_->SetSamplerState(0, D3DSAMP_ADDRESSU, c.address);
    dev_->SetSamplerState(0, D3DSAMP_ADDRESSV, c.address);
    dev_->SetSamplerState(0, D3DSAMP_BORDERCOLOR, c.borderColour);
    dev_->SetTexture(0, tex);
    dev_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    dev_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    dev_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    dev_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    dev_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    const bool border = c.address == D3DTADDRESS_BORDER;
    DrawQuad(0, 0, 8, 8, 0xFFFFFFFF, border ? 2.0f : 1.0f);
    EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, c.blends) << c.name;
    const std::vector<DWORD> px = Read(surface);
    ASSERT_EQ(px.size(), 64u);
    for (UINT y = 0; y < 8; ++y) {
      EXPECT_THAT(px[y * 8 + 1], ColorNear(c.expectedLeft, 2)) << c.name << " row " << y;
      EXPECT_THAT(px[y * 8 + 6], ColorNear(c.expectedRight, 2)) << c.name << " row " << y;
    }
    dev_->SetTexture(0, nullptr);
    tex->Release();
  }
  dev_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  dev_->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
  surface->Release();
  target->Release();
}

// Vertices without a colour: the diffuse colour is white, so an opaque texture times it
// stays opaque; a colour of lower alpha, or a texture factor, still blends.
TEST_F(OpaqueBlendTest, OpaqueTexelTimesTheWhiteOfUncolouredVerticesDrawsWithoutBlending) {
  struct Case {
    const char* name;
    bool vertexColour;  // 0x80FFFFFF on every vertex
    DWORD alphaArg2;
    bool blends;
    DWORD expected;  // over the destination 0xFF2060A0
  };
  constexpr DWORD kHalf = D3DCOLOR_ARGB(0xC0, 0x8F, 0x50, 0x50);
  const Case cases[] = {
      {"no vertex colour", false, D3DTA_DIFFUSE, false, 0xFFFF4000},
      {"no vertex colour, current", false, D3DTA_CURRENT, false, 0xFFFF4000},
      {"half vertex alpha", true, D3DTA_DIFFUSE, true, kHalf},
      {"texture factor", false, D3DTA_TFACTOR, true, kHalf},
  };
  IDirect3DTexture9* target = nullptr;
  IDirect3DSurface9* surface = nullptr;
  MakeTarget(8, 8, &target, &surface);
  dev_->SetRenderTarget(0, surface);
  IDirect3DTexture9* tex = MakeArgb(1, 1, [](UINT, UINT) { return 0xFFFF4000u; });
  for (const Case& c : cases) {
    dev_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF2060A0, 1.0f, 0);
    dev_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    dev_->SetRenderState(D3DRS_TEXTUREFACTOR, 0x80FFFFFF);
    dev_->SetTexture(0, tex);
    dev_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    dev_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    dev_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    dev_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    dev_->SetTextureStageState(0, D3DTSS_ALPHAARG2, c.alphaArg2);
    dev_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    if (c.vertexColour) {
      DrawQuad(0, 0, 8, 8, 0x80FFFFFF);
    } else {
      const std::vector<TexturedVertex> v = {{-0.5f, 7.5f, 0.5f, 1, 0, 1}, {-0.5f, -0.5f, 0.5f, 1, 0, 0},
                                             {7.5f, 7.5f, 0.5f, 1, 1, 1}, {7.5f, -0.5f, 0.5f, 1, 1, 0}};
      EXPECT_EQ(DrawVertices(D3DFVF_XYZRHW | D3DFVF_TEX1, v, D3DPT_TRIANGLESTRIP, 2), D3D_OK);
    }
    EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, c.blends) << c.name;
    EXPECT_THAT(Read(surface), Each(ColorNear(c.expected, 2))) << c.name;
  }
  dev_->SetTexture(0, nullptr);
  tex->Release();
  dev_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
  surface->Release();
  target->Release();
}


// A texture shown as it is (colour selected, alpha one, nothing else on the fragment) is
// drawn by a short fragment program; its pixels equal the general program's, which a
// pass-through second stage keeps, for a magnified and mirrored bilinear picture. Any
// other use of the texture keeps the general program.
TEST_F(OpaqueBlendTest, TextureShownAsItIsGivesTheGeneralProgramsPixelsAndOnlyThen) {
  struct Case {
    const char* name;
    D3DFORMAT format;
    DWORD alphaOfOneTexel;  // alpha of texel (3, 5); the others have 0xFF
    DWORD colourOp, colourArg1;
    bool specular, alphaTest;
    bool shortProgram;
  };
  const Case cases[] = {
      {"opaque format", D3DFMT_X8R8G8B8, 0x00, D3DTOP_SELECTARG1, D3DTA_TEXTURE, false, false, true},
      {"every alpha 255", D3DFMT_A8R8G8B8, 0xFF, D3DTOP_SELECTARG1, D3DTA_TEXTURE, false, false, true},
      {"one alpha below 255", D3DFMT_A8R8G8B8, 0x80, D3DTOP_SELECTARG1, D3DTA_TEXTURE, false, false, false},
      {"colour times diffuse", D3DFMT_X8R8G8B8, 0x00, D3DTOP_MODULATE, D3DTA_TEXTURE, false, false, false},
      {"diffuse selected", D3DFMT_X8R8G8B8, 0x00, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, false, false, false},
      {"specular added", D3DFMT_X8R8G8B8, 0x00, D3DTOP_SELECTARG1, D3DTA_TEXTURE, true, false, false},
      {"alpha tested", D3DFMT_X8R8G8B8, 0x00, D3DTOP_SELECTARG1, D3DTA_TEXTURE, false, true, false},
  };
  IDirect3DTexture9* target = nullptr;
  IDirect3DSurface9* surface = nullptr;
  MakeTarget(37, 29, &target, &surface);
  dev_->SetRenderTarget(0, surface);
  dev_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  dev_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  dev_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  dev_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
  dev_->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
  dev_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  dev_->SetRenderState(D3DRS_ALPHAREF, 0);
  for (const Case& c : cases) {
    static DWORD oneAlpha;
    oneAlpha = c.alphaOfOneTexel << 24;
    IDirect3DTexture9* tex = MakeArgb(16, 16, [](UINT x, UINT y) {
      const DWORD alpha = x == 3 && y == 5 ? oneAlpha : 0xFF000000u;
      return alpha | ((x * 37 + y * 11) & 0xFF) << 16 | ((x * 5 + y * 29) & 0xFF) << 8 | ((x * y * 7) & 0xFF);
    }, c.format);
    dev_->SetTexture(0, tex);
    dev_->SetRenderState(D3DRS_SPECULARENABLE, c.specular);
    dev_->SetRenderState(D3DRS_ALPHATESTENABLE, c.alphaTest);
    dev_->SetTextureStageState(0, D3DTSS_COLOROP, c.colourOp);
    dev_->SetTextureStageState(0, D3DTSS_COLORARG1, c.colourArg1);
    dev_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    dev_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    dev_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    ExpectShortProgramGivesTheGeneralPixels(surface, c.name, c.shortProgram,
                                            [&] { DrawQuad(0, 0, 37, 29, 0xFFC08040, 1.3f, 1.2f); });
    dev_->SetTexture(0, nullptr);
    tex->Release();
  }
  dev_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  dev_->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
  dev_->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  surface->Release();
  target->Release();
}


// Vertices without a colour give stage 0 a white diffuse colour: an opaque texture times
// it is the texture as it is, so the short program draws it, with the general program's
// pixels (which a pass-through second stage keeps). A vertex colour, a texture factor or
// a doubling keeps the general program.
TEST_F(OpaqueBlendTest, OpaqueTextureTimesTheWhiteOfUncolouredVerticesIsShownAsItIs) {
  struct Case {
    const char* name;
    DWORD colourOp, colourArg1, colourArg2;
    DWORD alphaOp;  // arguments texture and diffuse
    bool vertexColour;  // 0xFFC08040 on every vertex
    bool shortProgram;
  };
  const Case cases[] = {
      {"texture times diffuse", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, false, true},
      {"diffuse times texture", D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTOP_SELECTARG1, false, true},
      {"texture times current", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, false, true},
      {"alpha times diffuse too", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, false, true},
      {"coloured vertices", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, true, false},
      {"texture factor", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_SELECTARG1, false, false},
      {"complemented diffuse", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE | D3DTA_COMPLEMENT,
       D3DTOP_SELECTARG1, false, false},
      {"doubled", D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, false, false},
  };
  IDirect3DTexture9* target = nullptr;
  IDirect3DSurface9* surface = nullptr;
  MakeTarget(37, 29, &target, &surface);
  dev_->SetRenderTarget(0, surface);
  dev_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  dev_->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFC08040);
  dev_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  dev_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  dev_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
  dev_->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
  IDirect3DTexture9* tex = MakeArgb(16, 16, [](UINT x, UINT y) {
    return 0xFF000000u | ((x * 37 + y * 11) & 0xFF) << 16 | ((x * 5 + y * 29) & 0xFF) << 8 | ((x * y * 7) & 0xFF);
  }, D3DFMT_X8R8G8B8);
  dev_->SetTexture(0, tex);
  const std::vector<TexturedVertex> uncoloured = {{-0.5f, 28.5f, 0.5f, 1, 0, 1.2f},
                                                  {-0.5f, -0.5f, 0.5f, 1, 0, 0},
                                                  {36.5f, 28.5f, 0.5f, 1, 1.3f, 1.2f},
                                                  {36.5f, -0.5f, 0.5f, 1, 1.3f, 0}};
  for (const Case& c : cases) {
    dev_->SetTextureStageState(0, D3DTSS_COLOROP, c.colourOp);
    dev_->SetTextureStageState(0, D3DTSS_COLORARG1, c.colourArg1);
    dev_->SetTextureStageState(0, D3DTSS_COLORARG2, c.colourArg2);
    dev_->SetTextureStageState(0, D3DTSS_ALPHAOP, c.alphaOp);
    dev_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    dev_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    ExpectShortProgramGivesTheGeneralPixels(surface, c.name, c.shortProgram, [&] {
      if (c.vertexColour)
        DrawQuad(0, 0, 37, 29, 0xFFC08040, 1.3f, 1.2f);
      else
        EXPECT_EQ(DrawVertices(D3DFVF_XYZRHW | D3DFVF_TEX1, uncoloured, D3DPT_TRIANGLESTRIP, 2), D3D_OK);
    });
  }
  dev_->SetTexture(0, nullptr);
  tex->Release();
  dev_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  dev_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
  dev_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  surface->Release();
  target->Release();
}

}  // namespace
}  // namespace sw::d3d9::testing
