// The fade overlay is drawn only when it can change the target: a fully transparent
// overlay under source-alpha blending is left out, any other overlay or state draws.
#include <functional>
#include <vector>

#include "platform/d3d9/gl_device.h"
#include "tests/slides/light/light_fixture.h"

namespace lighttest {
namespace {

struct OverlayCase {
  const char* name;
  DWORD corner0, others;  // overlay colours: vertex 0, the other three
  std::function<void(IDirect3DDevice9*)> state;
  bool draws;
  DWORD expected;  // over the white picture
};

TEST_F(LightTest, FadeOverlayIsDrawnOnlyWhenItCanChangeTheTarget) {
  const auto none = [](IDirect3DDevice9*) {};
  const std::vector<OverlayCase> cases = {
      {"transparent", 0x00000000, 0x00000000, none, false, 0xFFFFFF},
      {"half black", 0x80000000, 0x80000000, none, true, 0x7F7F7F},
      {"one corner opaque", 0xFF000000, 0x00000000, none, true, 0},
      {"transparent, depth written", 0x00000000, 0x00000000,
       [](IDirect3DDevice9* d) {
         d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
         d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
       },
       true, 0xFFFFFF},
      {"transparent, additive", 0x00000000, 0x00000000,
       [](IDirect3DDevice9* d) { d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE); }, true, 0xFFFFFF},
      {"transparent, stencil", 0x00000000, 0x00000000,
       [](IDirect3DDevice9* d) { d->SetRenderState(D3DRS_STENCILENABLE, TRUE); }, true, 0xFFFFFF},
      {"transparent, second stage on", 0x00000000, 0x00000000,
       [](IDirect3DDevice9* d) { d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD); }, true,
       0xFFFFFF},
      // A second stage that only selects its texture, with none bound, passes the first
      // stage's colour and alpha through (as the glass ball leaves it after its passes).
      {"transparent, second stage selecting no texture", 0x00000000, 0x00000000,
       [](IDirect3DDevice9* d) {
         d->SetTexture(1, nullptr);
         d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
         d->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
         d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
       },
       false, 0xFFFFFF},
      {"half black, second stage selecting no texture", 0x80000000, 0x80000000,
       [](IDirect3DDevice9* d) {
         d->SetTexture(1, nullptr);
         d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
         d->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
         d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
       },
       true, 0x7F7F7F},
  };
  SetSolidPicture(0xFFFFFFFF);
  Start();
  for (const OverlayCase& c : cases) {
    ColourQuad overlay;
    overlay.Set(c.others, ScreenQuad::Rect(0, 0, 64, 48));
    if (DX_V::PRC* v = overlay.Lock()) {
      v[0].colour = c.corner0;
      overlay.Unlock();
    }
    light_->Activate();
    DrawBackground();
    c.state(dev_);
    const auto before = gl_->stats().draws;
    dev_->BeginScene();
    light_->RenderScreenQuads(overlay);
    dev_->EndScene();
    EXPECT_EQ(gl_->stats().draws - before, c.draws ? 1u : 0u) << c.name;
    // Whether drawn or not, the stage is left as the overlay leaves it.
    EXPECT_EQ(StageState(0, D3DTSS_COLORARG1), static_cast<DWORD>(D3DTA_TEXTURE)) << c.name;
    EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(TRUE)) << c.name;
    const auto px = Read();
    if (c.corner0 == c.others) {
      EXPECT_TRUE(Near(Rgb(At(px, 32, 24)), c.expected, 3)) << c.name << ": " << std::hex << At(px, 32, 24);
    }
    dev_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    dev_->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    dev_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  }
}

// A black overlay blends with a source factor of zero on a target without alpha (the
// source adds nothing): its pixels are those of source-alpha blending, for every alpha and
// picture, and the blend state is left as it was.
TEST_F(LightTest, BlackOverlayDrawsThePixelsOfSourceAlphaBlending) {
  const DWORD pictures[] = {0xFFFFFFFF, 0xFF8040C0, 0xFF010203};
  const DWORD overlays[] = {0x01000000, 0x40000000, 0x80000000, 0xC0000000, 0xFE000000, 0xFF000000,
                            0x80102030};
  Start();
  for (DWORD picture : pictures) {
    SetSolidPicture(picture);
    light_->Activate();
    for (DWORD colour : overlays) {
      ColourQuad overlay;
      overlay.Set(colour, ScreenQuad::Rect(0, 0, 64, 48));
      std::vector<DWORD> drawn[2];
      for (int general = 0; general < 2; ++general) {
        DrawBackground();
        dev_->BeginScene();
        if (general) {
          // The overlay as source-alpha blending draws it.
          dev_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
          dev_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
          dev_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
          overlay.Bind();
          dev_->DrawPrimitive(overlay.primitiveType, 0, overlay.primitiveCount);
          dev_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
          dev_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        } else {
          light_->RenderScreenQuads(overlay);
        }
        dev_->EndScene();
        EXPECT_EQ(RenderState(D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_SRCALPHA));
        drawn[general] = Read();
      }
      EXPECT_EQ(drawn[0], drawn[1]) << std::hex << colour << " over " << picture;
    }
  }
}

}  // namespace
}  // namespace lighttest
