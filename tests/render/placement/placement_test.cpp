// Picture placement: where Stretch, Fit and Fill put a picture's pixels on the target,
// the bars of Fit, the camera's zoom, and the placement drawn into real pixels.
#include <cmath>

#include "render/ScreenViewMapping.h"
#include "render/ViewMetrics.h"
#include "tests/render/render_fixture.h"

namespace {

D3DXMATRIX Identity() {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  return m;
}

// Target units of picture point (x, y) through the whole chain (object world identity).
D3DXVECTOR3 ToTarget(const ScreenViewMapping& m, float x, float y, float tw, float th) {
  D3DXMATRIX wvp;
  m.GetWorldViewProjection(&wvp, Identity());
  D3DXVECTOR3 p(x, y, 0), clip;
  D3DXVec3TransformCoord(&clip, &p, &wvp);
  return {(clip.x + 1) * 0.5f * tw, (1 - clip.y) * 0.5f * th, clip.z};
}

bool AllFinite(const D3DXMATRIX& m) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (!std::isfinite(m(r, c))) return false;
  return true;
}

TEST(PlacementTest, ModesPlaceAWidePictureOnATallerTarget) {
  // 400 x 200 on 800 x 600: Fit spans y 100..500.
  struct Case {
    int mode;
    float zx, zy;
    float left, top, right, bottom;  // where the picture's corners land
  } cases[] = {
      {kPicStretch, 1, 1.5f, 0, 0, 800, 600},
      {kPicFit, 1, 1, 0, 100, 800, 500},
      {kPicFill, 1.5f, 1.5f, -200, 0, 1000, 600},
      {kPicOffscreen, 1, 1.5f, 0, 0, 800, 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ScreenViewMapping m;
    m.Setup(800, 600, 400, 200, c.mode, true);
    EXPECT_FLOAT_EQ(m.pictureRatio, 0.5f);
    EXPECT_FLOAT_EQ(m.drawScaleX, 1);
    EXPECT_FLOAT_EQ(m.drawScaleY, 1.5f);
    D3DXMATRIX s, t;
    D3DXMatrixScaling(&s, 2, 2, 1);
    D3DXMatrixTranslation(&t, 0, 100, 0);
    EXPECT_EQ(m.pictureMatrix, s * t);
    EXPECT_FLOAT_EQ(1 / m.invZoomX, c.zx);
    EXPECT_FLOAT_EQ(1 / m.invZoomY, c.zy);
    const D3DXVECTOR3 a = ToTarget(m, 0, 0, 800, 600), b = ToTarget(m, 400, 200, 800, 600);
    EXPECT_NEAR(a.x, c.left, 1e-3);
    EXPECT_NEAR(a.y, c.top, 1e-3);
    EXPECT_NEAR(b.x, c.right, 1e-3);
    EXPECT_NEAR(b.y, c.bottom, 1e-3);
    // The picture's centre stays where Fit puts it.
    const D3DXVECTOR3 centre = ToTarget(m, 200, 100, 800, 600);
    EXPECT_NEAR(centre.x, 400, 1e-3);
    EXPECT_NEAR(centre.y, 300, 1e-3);
  }
  ScreenViewMapping stretch;
  stretch.Setup(800, 600, 400, 200, kPicStretch, true);
  EXPECT_NEAR(stretch.zoomOffsetY, -100.0f / 3, 1e-4);
}

TEST(PlacementTest, PictureOfTheTargetsProportionsNeedsNoZoomOrBars) {
  for (int mode : {kPicStretch, kPicFit, kPicFill, kPicOffscreen}) {
    ScreenViewMapping m;
    m.Setup(800, 600, 400, 300, mode, true);
    EXPECT_EQ(m.invZoomX, 1);
    EXPECT_EQ(m.invZoomY, 1);
    EXPECT_EQ(m.zoomOffsetX, 0);
    EXPECT_EQ(m.zoomOffsetY, 0);
  }
}

TEST(PlacementTest, MissingPictureOrTargetSizeKeepsEveryMatrixFinite) {
  struct Case {
    int tw, th;
    UINT pw, ph;
  } cases[] = {{800, 600, 0, 0}, {800, 600, 0, 200}, {800, 600, 400, 0}, {0, 0, 400, 200},
               {0, 0, 0, 0}, {-5, 600, 10, 10}};
  for (const Case& c : cases)
    for (int mode : {kPicStretch, kPicFit, kPicFill, kPicOffscreen}) {
      SCOPED_TRACE(::testing::Message() << c.tw << "x" << c.th << " " << c.pw << "x" << c.ph
                                        << " mode " << mode);
      ScreenViewMapping m;
      m.Setup(c.tw, c.th, c.pw, c.ph, mode, true);
      m.SetZoom(2, 0.5f, -0.5f);
      D3DXMATRIX wvp, vp;
      m.GetWorldViewProjection(&wvp, Identity());
      m.GetViewProjection(&vp);
      EXPECT_TRUE(AllFinite(wvp));
      EXPECT_TRUE(AllFinite(vp));
      EXPECT_TRUE(std::isfinite(m.drawScaleX) && std::isfinite(m.drawScaleY));
      EXPECT_TRUE(std::isfinite(m.pictureRatio));
      EXPECT_TRUE(std::isfinite(m.GetRatioX()) && std::isfinite(m.GetRatioY()));
    }
  // A missing dimension takes the target's: 0 x 0 fills the target.
  ScreenViewMapping m;
  m.Setup(800, 600, 0, 0, kPicFit, true);
  EXPECT_NEAR(ToTarget(m, 800, 600, 800, 600).x, 800, 1e-3);
}

TEST(PlacementTest, CameraZoomIsAboutItsAnchorAndOnlyInTheWorld) {
  ScreenViewMapping m;
  m.Setup(800, 600, 400, 200, kPicFit, true);
  for (float b : {-1.0f, 0.0f, 1.0f}) {
    m.SetZoom(1, b, -b);
    EXPECT_TRUE(D3DXMatrixIsIdentity(&m.panZoom));
  }
  // Zoom 2 about the centre keeps the centre; about the left/top edge keeps that edge.
  m.SetZoom(2, 0, 0);
  D3DXVECTOR3 p = ToTarget(m, 200, 100, 800, 600);
  EXPECT_NEAR(p.x, 400, 1e-3);
  EXPECT_NEAR(p.y, 300, 1e-3);
  p = ToTarget(m, 300, 150, 800, 600);  // a quarter further: twice as far out
  EXPECT_NEAR(p.x, 800, 1e-3);
  EXPECT_NEAR(p.y, 500, 1e-3);
  m.SetZoom(2, -1, -1);
  p = ToTarget(m, 0, 0, 800, 600);
  EXPECT_NEAR(p.x, 0, 1e-3);
  EXPECT_NEAR(p.y, 100, 1e-3);
  EXPECT_FLOAT_EQ(m.GetRatioX(), 0);

  // The view-projection ignores the camera except in the off-screen mode, which has
  // the mode's zoom in it instead.
  D3DXMATRIX vp, expected = m.pictureMatrix * m.view * m.projection;
  m.GetViewProjection(&vp);
  EXPECT_EQ(vp, expected);
  m.Setup(800, 600, 400, 200, kPicOffscreen, true);
  m.GetViewProjection(&vp);
  D3DXMATRIX wvp;
  m.GetWorldViewProjection(&wvp, Identity());
  EXPECT_EQ(vp, wvp);  // the camera is left out of the off-screen world as well
}

TEST(PlacementTest, CurrentMappingAndViewMetricsCanBeSwitchedAndReset) {
  ScreenViewMapping own;
  ASSERT_EQ(TheScreenViewMapping, DefaultScreenViewMapping());
  UseScreenViewMapping(&own);
  EXPECT_EQ(TheScreenViewMapping, &own);
  UseScreenViewMapping(nullptr);
  EXPECT_EQ(TheScreenViewMapping, DefaultScreenViewMapping());

  ViewMetrics metrics;
  ASSERT_EQ(TheViewMetrics, DefaultViewMetrics());
  EXPECT_EQ(TheViewMetrics->viewWidth, 0);
  EXPECT_EQ(TheViewMetrics->viewQuad.corners[0].v, 1);  // the unit quad
  UseViewMetrics(&metrics);
  EXPECT_EQ(TheViewMetrics, &metrics);
  UseViewMetrics(nullptr);
  EXPECT_EQ(TheViewMetrics, DefaultViewMetrics());
}

class PlacementPixelTest : public render_test::DeviceFixture<1920, 1080> {
 protected:
  // Clears to red, draws a white picture through the mapping, then the bars.
  std::vector<DWORD> Draw(ScreenViewMapping& m, UINT pw, UINT ph) {
    dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1, 0);
    DS_SimpleMesh<DX_V::PC> picture;
    picture.SetQuad(0xFFFFFFFF, ScreenQuad::Rect(0, 0, static_cast<float>(pw),
                                                 static_cast<float>(ph)));
    dev_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    dev_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    m.SetWorld(Identity());
    picture.BindVertices();
    EXPECT_EQ(dev_->DrawPrimitive(picture.primitiveType, 0, picture.primitiveCount), D3D_OK);
    m.DrawBorders();
    dev_->SetStreamSource(0, nullptr, 0, 0);
    return Read();
  }
};

TEST_F(PlacementPixelTest, FitBarsAndFillCoverageOnTheBackBuffer) {
  // Pictures on a 960 x 540 target scaled to the 1920 x 1080 back buffer.
  struct Case {
    UINT pw, ph;
    int mode;
    int blackLeft, blackRight, blackTop, blackBottom;  // first white column/row etc.
  } cases[] = {
      // 4:3 in Fit: 1440 wide, bars of 240 px plus the pixel of overlap on the left.
      {1600, 1200, kPicFit, 241, 1680, 0, 1080},
      // Very wide in Fit: 540 high, bars above (270 + 1) and below.
      {3840, 1080, kPicFit, 0, 1920, 271, 810},
      {1600, 1200, kPicFill, 0, 1920, 0, 1080},
      {1600, 1200, kPicStretch, 0, 1920, 0, 1080},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.pw << "x" << c.ph << " mode " << c.mode);
    ScreenViewMapping m;
    m.InitBorders();
    m.Setup(960, 540, c.pw, c.ph, c.mode, false);
    auto px = Draw(m, c.pw, c.ph);
    int wrong = 0, red = 0;
    for (int y = 0; y < 1080; ++y)
      for (int x = 0; x < 1920; ++x) {
        const bool white = x >= c.blackLeft && x < c.blackRight && y >= c.blackTop &&
                           y < c.blackBottom;
        const DWORD got = render_test::Rgb(At(px, x, y));
        wrong += got != (white ? 0xFFFFFFu : 0u);
        red += got == 0xFF0000u;
      }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(red, 0) << "target left uncovered";
    // The stage arguments are handed back for textured drawing.
    DWORD arg = 0;
    dev_->GetTextureStageState(0, D3DTSS_COLORARG1, &arg);
    EXPECT_EQ(arg, static_cast<DWORD>(c.mode == kPicFit ? D3DTA_TEXTURE : D3DTA_DIFFUSE));
  }
  // The process-wide mapping lets go of its bars before the device goes (checked by
  // the device's last release).
  TheScreenViewMapping->InitBorders();
  EXPECT_NE(TheScreenViewMapping->borders[3].vertexBuffer, nullptr);
  TheScreenViewMapping->ReleaseBorders();
  EXPECT_EQ(TheScreenViewMapping->borders[3].vertexBuffer, nullptr);
}

TEST_F(PlacementPixelTest, SetWorldAppliesTheCameraAndSetupTheTransforms) {
  ScreenViewMapping m;
  m.Setup(800, 600, 400, 200, kPicFit, true);
  D3DXMATRIX got;
  dev_->GetTransform(D3DTS_PROJECTION, &got);
  EXPECT_EQ(got, m.projection);
  dev_->GetTransform(D3DTS_VIEW, &got);
  EXPECT_EQ(got, m.view);
  m.SetZoom(2, 0, 0);
  D3DXMATRIX t;
  D3DXMatrixTranslation(&t, 1, 2, 0);
  m.SetWorld(t);
  dev_->GetTransform(D3DTS_WORLD, &got);
  EXPECT_EQ(got, t * m.panZoom * m.zoomOffset * m.zoomScale * m.pictureMatrix);
}

}  // namespace
