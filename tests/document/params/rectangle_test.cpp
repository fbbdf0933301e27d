/*
 * Tests MediaRectangle hit testing, copying and silent assignment, and MediaQuad copying. The
 * rectangle's four edges and two extra values are separate parameters, each with its own undo
 * controller. A copied quad's corners start with no observers at all.
 */
#include <gtest/gtest.h>

#include "document/MediaControl.h"
#include "document/MediaQuad.h"
#include "document/MediaRectangle.h"
#include "tests/support/change_counter.h"

namespace {

using Counter = ChangeCounter<>;

struct Pt {
  float x, y;
};

// Uses SetRaw so that building a rectangle announces nothing.
MediaRectangle MakeRect(int l, int r, int t, int b) {
  MediaRectangle rc;
  rc.left.SetRaw(l);
  rc.right.SetRaw(r);
  rc.top.SetRaw(t);
  rc.bottom.SetRaw(b);
  return rc;
}

TEST(MediaRectangle, ContainsIncludesEveryEdge) {
  const MediaRectangle rc = MakeRect(10, 20, 30, 40);
  struct Case {
    float x, y;
    bool inside;
  } const cases[] = {
      {10, 30, true},  {20, 40, true},  {10, 40, true},    {20, 30, true},   {15, 35, true},
      {9.99f, 35, false}, {20.01f, 35, false}, {15, 29.99f, false}, {15, 40.01f, false},
  };
  for (const auto& c : cases) EXPECT_EQ(rc.ContainsViewPoint(c.x, c.y), c.inside) << c.x << "," << c.y;

  // The back-buffer point goes through the caller's mapping first (here: halve it).
  auto half = [](float x, float y) { return Pt{x * 0.5f, y * 0.5f}; };
  EXPECT_TRUE(rc.Contains(40, 80, half));
  // 15,35 maps to 7.5,17.5, which is outside the rectangle, although the unmapped point is inside.
  EXPECT_FALSE(rc.Contains(15, 35, half));

  const MediaRectangle zero;
  // A default rectangle is all zero and contains only the origin.
  EXPECT_TRUE(zero.ContainsViewPoint(0, 0));
  EXPECT_FALSE(zero.ContainsViewPoint(0.001f, 0));
  EXPECT_FALSE(zero.ContainsViewPoint(0, -0.001f));
}

TEST(MediaRectangle, CopyTakesValuesAssignRecordsWithoutTelling) {
  MediaRectangle a = MakeRect(1, 2, 3, 4);
  a.extraA.SetRaw(5);
  a.extraB.SetRaw(6);
  Counter watchLeft(&a.left);

  const MediaRectangle b(a);
  EXPECT_EQ(b.left.Get(), 1);
  EXPECT_EQ(b.bottom.Get(), 4);
  EXPECT_EQ(b.extraB.Get(), 6);
  // The copy gets values only, so watchLeft is not on its list.
  EXPECT_EQ(b.left.Observers().size(), 1u);  // its own undo controller only

  MediaRectangle c = MakeRect(7, 8, 9, 10);
  a.left.undo().Checkpoint();  // records 1
  a.Assign(c);
  EXPECT_EQ(watchLeft.calls, 0);
  EXPECT_EQ(a.left.Get(), 7);
  // Assign also moves the undo controller's current value, so the following Undo sees a change.
  EXPECT_EQ(a.left.undo().current(), 7);
  // Assign copies the extras too, taking c's zero.
  EXPECT_EQ(a.extraA.Get(), 0);
  a.left.undo().Undo();  // back to the checkpoint, now announced
  EXPECT_EQ(a.left.Get(), 1);
  EXPECT_EQ(watchLeft.calls, 1);
}

TEST(MediaQuad, CopyTakesCornersOnly) {
  MediaQuad q;
  EXPECT_EQ(q.corner3.Get(), D3DXVECTOR3(0, 0, 0));
  q.corner0.SetRaw(D3DXVECTOR3(1, 2, 3));
  q.corner3.SetRaw(D3DXVECTOR3(4, 5, 6));
  Counter watch(&q.corner0);
  const MediaQuad copy(q);
  EXPECT_EQ(copy.corner0.Get(), D3DXVECTOR3(1, 2, 3));
  EXPECT_EQ(copy.corner3.Get(), D3DXVECTOR3(4, 5, 6));
  EXPECT_TRUE(copy.corner0.Observers().empty());
}

}  // namespace
