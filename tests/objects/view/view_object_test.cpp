// The view rectangle of a description (fractions and whole pixels), its record, its time
// base and the view-geometry helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "document/DS_IOF_R.h"
#include "document/DS_IOF_W.h"
#include "document/ResourceBuffer.h"
#include "objects/particles/DS_ViewObjCtrl.h"
#include "platform/win32/crt.h"
#include "render/ScreenViewMapping.h"
#include "render/ViewMetrics.h"
#include "tests/support/record_round_trip.h"

namespace {

class ViewObject : public DS_ViewObjCtrl {
 public:
  using DS_ViewObjCtrl::DS_ViewObjCtrl;
  std::unique_ptr<DS_ABObj> CreateABObj() override { return nullptr; }
};

// Installs a view of the given size for one test and puts the default back afterwards.
class ViewTest : public ::testing::Test {
 protected:
  void SetView(int w, int h) {
    metrics_.viewWidth = w;
    metrics_.viewHeight = h;
    UseViewMetrics(&metrics_);
  }
  void SetUp() override { SetView(1024, 768); }
  void TearDown() override { UseViewMetrics(nullptr); }

  ViewMetrics metrics_;
};

std::unique_ptr<ViewObject> ReadBack(const std::vector<std::uint8_t>& bytes, std::size_t* left) {
  return recordtest::ReadRecordInto<ViewObject>(bytes, left);
}

TEST_F(ViewTest, DefaultsCoverTheWholeView) {
  ViewObject o;
  EXPECT_EQ(o.speed.Get(), 50u);
  EXPECT_EQ(o.speed.undo().current(), 50u);
  EXPECT_EQ(o.pixelRect.left.Get(), 0);
  EXPECT_EQ(o.pixelRect.right.Get(), 1024);
  EXPECT_EQ(o.pixelRect.top.Get(), 0);
  EXPECT_EQ(o.pixelRect.bottom.Get(), 768);
  EXPECT_FALSE(o.HitTest(10, 10));
}

TEST_F(ViewTest, FractionsFallOntoWholePixelsAndFollowPixelEdits) {
  ViewObject o;
  o.relLeft = 0.33334f;
  o.relBottom = 0.5f;
  o.UpdatePixelRect();
  EXPECT_EQ(o.pixelRect.left.Get(), 341);
  EXPECT_FLOAT_EQ(o.relLeft, 341.0f / 1024.0f);
  EXPECT_EQ(o.pixelRect.bottom.Get(), 384);
  EXPECT_FLOAT_EQ(o.GetLeftPixels(), 341.0f);

  // A second pass on the same view changes nothing.
  o.UpdatePixelRect();
  EXPECT_EQ(o.pixelRect.left.Get(), 341);
  EXPECT_FLOAT_EQ(o.relLeft, 341.0f / 1024.0f);

  // An outside edit of a pixel value moves its fraction; the others stay.
  o.pixelRect.right.Set(512);
  EXPECT_FLOAT_EQ(o.relRight, 0.5f);
  o.pixelRect.top.Set(192);
  EXPECT_FLOAT_EQ(o.relTop, 0.25f);
  EXPECT_FLOAT_EQ(o.relBottom, 0.5f);

  // On a view of another size the pixels follow the fractions.
  SetView(2048, 768);
  o.UpdatePixelRect();
  EXPECT_EQ(o.pixelRect.left.Get(), 682);
  EXPECT_EQ(o.pixelRect.right.Get(), 1024);
}

TEST_F(ViewTest, CopyDerivesPixelsFromFractionsAndStartsItsOwnTime) {
  ViewObject o;
  o.name = u"sparkles";
  o.relLeft = 0.25f;
  o.relRight = 0.75f;
  o.storedFlag = true;
  o.speed.SetRaw(80);
  o.pixelRect.top.SetRaw(5);  // stale pixels are not copied
  o.StepTime(1.0f);
  ViewObject c(o);
  EXPECT_EQ(c.name, u"sparkles");
  EXPECT_TRUE(c.storedFlag);
  EXPECT_EQ(c.speed.Get(), 80u);
  EXPECT_EQ(c.speed.undo().current(), 80u);
  EXPECT_EQ(c.pixelRect.left.Get(), 256);
  EXPECT_EQ(c.pixelRect.right.Get(), 768);
  EXPECT_EQ(c.pixelRect.top.Get(), 0);
  EXPECT_EQ(c.localTime, 0.0f);
  EXPECT_EQ(c.lastTime, 0.0f);
  // The copy's listeners belong to the copy.
  c.pixelRect.left.Set(512);
  EXPECT_FLOAT_EQ(c.relLeft, 0.5f);
  EXPECT_FLOAT_EQ(o.relLeft, 0.25f);
}

TEST_F(ViewTest, ZeroViewSizeKeepsTheFractions) {
  SetView(0, 0);
  ViewObject o;
  EXPECT_EQ(o.relRight, 1.0f);
  EXPECT_EQ(o.relBottom, 1.0f);
  o.pixelRect.right.Set(100);
  EXPECT_EQ(o.relRight, 1.0f);
  EXPECT_FALSE(std::isnan(o.relLeft));
}

TEST_F(ViewTest, RecordRoundTripAndVersionOne) {
  ViewObject o;
  o.name = u"fog";
  o.relLeft = 0.125f;
  o.relTop = 0.5f;
  o.storedFlag = true;
  o.speed.SetRaw(77);
  o.pixelRect.extraA.SetRaw(-3);
  DS_IOF_W out;
  o.Write(out);
  std::size_t left = 99;
  auto r = ReadBack(out.bytes(), &left);
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(r->name, u"fog");
  EXPECT_EQ(r->relLeft, 0.125f);
  EXPECT_EQ(r->relTop, 0.5f);
  EXPECT_TRUE(r->storedFlag);
  EXPECT_EQ(r->speed.Get(), 77u);
  EXPECT_EQ(r->pixelRect.extraA.Get(), -3);
  DS_IOF_W again;
  r->Write(again);
  EXPECT_EQ(again.bytes(), out.bytes());

  // Version 1: no speed, the flag still read; reading tells no listener (the fractions
  // are not recomputed from the pixels read).
  DS_IOF_W v1;
  v1.WriteString(u"DS_ViewObjCtrl");
  v1.WriteInt(1);
  for (std::uint32_t v : {10u, 20u, 30u, 40u, 0u, 0u}) v1.WriteULong(v);
  for (float f : {0.1f, 0.2f, 0.3f, 0.4f}) v1.WriteFloat(f);
  v1.WriteBool(true);
  v1.WriteString(u"DS_ABObj_Constructor");
  v1.WriteInt(1);
  v1.WriteString(u"old");
  r = ReadBack(v1.bytes(), &left);
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(r->speed.Get(), 50u);
  EXPECT_TRUE(r->storedFlag);
  EXPECT_EQ(r->pixelRect.bottom.Get(), 40);
  EXPECT_EQ(r->relRight, 0.2f);
  EXPECT_EQ(r->name, u"old");
}

TEST_F(ViewTest, StepTimeClampsScalesAndNeverGoesBack) {
  struct Case {
    unsigned speed;
    float t1, t2;
    float step2, local2;
  };
  const Case cases[] = {
      {50, 5.0f, 5.05f, 0.05f, 0.25f},  // first call clamps to 0.2
      {50, 1.0f, 1.0f, 0.0f, 0.2f},     // same time twice: no step
      {50, 0.1f, 0.0f, 0.1f, 0.2f},     // time going back still advances
      {100, 0.1f, 0.15f, 0.1f, 0.3f},   // double speed
      {0, 3.0f, 3.1f, 0.0f, 0.0f},      // stopped
  };
  for (const Case& c : cases) {
    ViewObject o;
    o.speed.SetRaw(c.speed);
    o.StepTime(c.t1);
    o.StepTime(c.t2);
    EXPECT_NEAR(o.step, c.step2, 1e-6f) << c.speed << " " << c.t1 << " " << c.t2;
    EXPECT_NEAR(o.localTime, c.local2, 1e-6f) << c.speed << " " << c.t1 << " " << c.t2;
    EXPECT_EQ(o.lastTime, c.t2);
  }
}

TEST_F(ViewTest, ScreenQuadAndRandomPointsLieInTheRectangle) {
  ViewObject o;
  o.relLeft = 0.25f;
  o.relRight = 0.5f;
  o.relTop = 0.5f;
  o.relBottom = 1.0f;
  const ScreenQuad q = o.GetScreenQuad();
  const float want[4][4] = {{256, 768, 0, 1}, {256, 384, 0, 0}, {512, 768, 1, 1}, {512, 384, 1, 0}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(q.corners[k].x, want[k][0]);
    EXPECT_EQ(q.corners[k].y, want[k][1]);
    EXPECT_EQ(q.corners[k].u, want[k][2]);
    EXPECT_EQ(q.corners[k].v, want[k][3]);
  }

  ResetRandForTesting();
  const D3DXVECTOR3 p = RandomPointInRect(o);  // draws 41 then 18467
  EXPECT_FLOAT_EQ(p.x, 256.0f + 41.0f / 32767.0f * 256.0f);
  EXPECT_FLOAT_EQ(p.y, 384.0f + 18467.0f / 32767.0f * 384.0f);
  EXPECT_EQ(p.z, 0.0f);
  for (int i = 0; i < 200; ++i) {
    const D3DXVECTOR3 a = RandomPointInRect(o);
    EXPECT_TRUE(a.x >= 256 && a.x <= 512 && a.y >= 384 && a.y <= 768);
    const D3DXVECTOR3 b = RandomPointInRectInset(o, 20, 10);
    EXPECT_TRUE(b.x >= 276 && b.x <= 492 && b.y >= 394 && b.y <= 758);
  }
}

TEST_F(ViewTest, ScreenToViewMapsThroughTheViewQuadAndZoom) {
  metrics_.viewQuad = ScreenQuad::Rect(100, 50, 300, 250);  // 200 x 200 on screen
  SetView(400, 800);
  ScreenViewMapping mapping;
  mapping.invZoomX = 0.5f;
  mapping.invZoomY = 2.0f;
  mapping.zoomOffsetX = 10;
  mapping.zoomOffsetY = -4;
  UseScreenViewMapping(&mapping);
  const D3DXVECTOR3 p = metrics_.ScreenToView(200, 100, 7);
  EXPECT_FLOAT_EQ(p.x, 200.0f * 0.5f - 10.0f);
  EXPECT_FLOAT_EQ(p.y, 200.0f * 2.0f + 4.0f);
  EXPECT_EQ(p.z, 7.0f);
  // A hit test scales the back-buffer point first, then maps it.
  metrics_.scaleX = 2.0f;
  metrics_.scaleY = 0.5f;
  MediaRectangle rect;
  rect.left.SetRaw(80);
  rect.right.SetRaw(100);
  rect.top.SetRaw(390);
  rect.bottom.SetRaw(410);
  const auto toView = [this](float x, float y) { return metrics_.BackBufferToView(x, y); };
  EXPECT_TRUE(rect.Contains(100, 200, toView));   // (200, 100) on screen
  EXPECT_FALSE(rect.Contains(200, 100, toView));
  // A quad without extent gives no infinities.
  metrics_.viewQuad = ScreenQuad();
  const D3DXVECTOR3 z = metrics_.ScreenToView(200, 100, 0);
  EXPECT_TRUE(std::isfinite(z.x) && std::isfinite(z.y));
  UseScreenViewMapping(nullptr);
}

}  // namespace
