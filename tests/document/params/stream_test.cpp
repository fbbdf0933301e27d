/*
 * Tests how parameters and the rectangle and quad records are written to the document byte stream
 * and read back. Writers append fixed-size fields, low byte first. ReadParamRaw stores without
 * telling observers, and ReadParamNotify announces only a changed value. A read that runs short
 * throws DocumentError, and the checked values stay as they were.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "document/DS_IOF_R.h"
#include "document/DS_IOF_W.h"
#include "document/DocumentError.h"
#include "document/MediaControl.h"
#include "document/MediaParamIO.h"
#include "document/MediaParamT.h"
#include "document/MediaQuad.h"
#include "document/MediaRectangle.h"
#include "document/UINTSclaleTo.h"
#include "tests/support/change_counter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

using Counter = ChangeCounter<>;

// Reads bytes back through the document reader.
struct Reader {
  // Members are built in declaration order, so bytes exists before buffer points into it, and
  // buffer exists before the stream reads from it.
  explicit Reader(Bytes b) : bytes(std::move(b)), buffer(bytes.data(), bytes.size()), stream(&buffer) {}
  Bytes bytes;
  ResourceBuffer buffer;
  DS_IOF_R<ResourceBuffer> stream;
};

TEST(MediaRectangleRecord, SixULongsInOrderAndBack) {
  MediaRectangle rc;
  rc.left.SetRaw(1);
  rc.right.SetRaw(-2);
  rc.top.SetRaw(3);
  rc.bottom.SetRaw(0x01020304);
  rc.extraA.SetRaw(5);
  rc.extraB.SetRaw(6);
  DS_IOF_W w;
  rc.Write(w);
  // Six four-byte values in field order, low byte first: -2 appears as FE FF FF FF and 0x01020304
  // as 4, 3, 2, 1.
  EXPECT_EQ(w.bytes(), (Bytes{1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0, 4, 3, 2, 1, 5, 0, 0, 0, 6, 0, 0, 0}));

  Reader r(w.bytes());
  MediaRectangle back;
  Counter watch(&back.right);
  back.Read(r.stream);
  EXPECT_EQ(r.stream.Remaining(), 0u);
  // Record reads are raw: no observer is told, yet the undo controller's current value follows.
  EXPECT_EQ(watch.calls, 0);
  EXPECT_EQ(back.right.Get(), -2);
  EXPECT_EQ(back.right.undo().current(), -2);
  EXPECT_EQ(back.bottom.Get(), 0x01020304);
  EXPECT_EQ(back.extraB.Get(), 6);
}

TEST(MediaQuadRecord, TwelveFloatsRoundTrip) {
  MediaQuad q;
  q.corner0.SetRaw(D3DXVECTOR3(1, 2, 3));
  q.corner1.SetRaw(D3DXVECTOR3(-1.5f, 0.25f, 0));
  q.corner3.SetRaw(D3DXVECTOR3(7, 8, 9));
  DS_IOF_W w;
  q.Write(w);
  // Four corners of three four-byte floats each.
  ASSERT_EQ(w.bytes().size(), 48u);
  EXPECT_EQ(Bytes(w.bytes().begin(), w.bytes().begin() + 4), (Bytes{0, 0, 0x80, 0x3F}));  // 1.0f

  Reader r(w.bytes());
  MediaQuad back;
  back.Read(r.stream);
  EXPECT_EQ(back.corner0.Get(), D3DXVECTOR3(1, 2, 3));
  EXPECT_EQ(back.corner1.Get(), D3DXVECTOR3(-1.5f, 0.25f, 0));
  // corner2 was never set, so it reads back as zero.
  EXPECT_EQ(back.corner2.Get(), D3DXVECTOR3(0, 0, 0));
  EXPECT_EQ(back.corner3.Get(), D3DXVECTOR3(7, 8, 9));
}

TEST(ParamRecords, ShortDataRaisesAndLeavesValuesAlone) {
  MediaRectangle rc;
  rc.left.SetRaw(42);
  // Six values need 24 bytes.
  Reader r(Bytes(23, 0x11));  // one byte short of six values
  EXPECT_THROW(rc.Read(r.stream), DocumentError);
  EXPECT_EQ(rc.left.Get(), 42);

  MediaQuad q;
  q.corner0.SetRaw(D3DXVECTOR3(1, 1, 1));
  Reader rq(Bytes(47, 0));
  EXPECT_THROW(q.Read(rq.stream), DocumentError);
  EXPECT_EQ(q.corner0.Get(), D3DXVECTOR3(1, 1, 1));

  MediaParamT<D3DXVECTOR3> v(D3DXVECTOR3(5, 5, 5));
  // A vector needs 12 bytes.
  Reader rv(Bytes(8, 0));
  EXPECT_THROW(ReadParamRaw(rv.stream, v), DocumentError);
  EXPECT_EQ(v.Get(), D3DXVECTOR3(5, 5, 5));
}

TEST(ParamRecords, RawReadsTellNobodyNotifyingReadsTellOnChange) {
  MediaParamT<int> i(0);
  MediaParamT<D3DXVECTOR3> v;
  MediaParamTB<POINT> pt;
  MediaParamTB<ds_string> name(u"old");
  UINTSclaleTo<float> scaled(0.5f, 0.0f, 10);
  // One counter per parameter, so each kind of read can be checked for silence on its own.
  Counter ci(&i), cv(&v), cp(&pt), cn(&name), cs(&scaled);

  DS_IOF_W w;
  w.WriteInt(-7);
  for (float f : {1.0f, 2.0f, 3.0f}) w.WriteFloat(f);
  w.WritePoint(POINT{4, -5});
  w.WriteString(u"");  // length 0: the text stays
  w.WriteUInt(10);     // equal: nobody told
  w.WriteUInt(12);
  Reader r(w.bytes());
  ReadParamRaw(r.stream, i);
  ReadParamRaw(r.stream, v);
  ReadParamRaw(r.stream, pt);
  ReadParamRaw(r.stream, name);
  ReadParamNotify(r.stream, scaled);
  EXPECT_EQ(cs.calls, 0);
  ReadParamNotify(r.stream, scaled);
  EXPECT_EQ(r.stream.Remaining(), 0u);

  EXPECT_EQ(i.Get(), -7);
  EXPECT_EQ(v.Get(), D3DXVECTOR3(1, 2, 3));
  EXPECT_EQ(pt.Get().x, 4);
  EXPECT_EQ(pt.Get().y, -5);
  EXPECT_EQ(name.Get(), u"old");
  EXPECT_EQ(ci.calls + cv.calls + cp.calls + cn.calls, 0);
  EXPECT_EQ(cs.calls, 1);
  // 12 × 0.5 = 6.
  EXPECT_EQ(scaled.scaled(), 6.0f);
}

TEST(ParamRecords, WritersMirrorReaders) {
  MediaParamT<unsigned int> u(0xFFFFFFFFu);
  MediaParamTB<ds_string> s(u"Leaf");
  MediaParamT<D3DXVECTOR3> v(D3DXVECTOR3(0.5f, -1, 2));
  MediaParamTB<POINT> p(POINT{-3, 9});
  DS_IOF_W w;
  WriteParam(w, u);
  WriteParam(w, s);
  WriteParam(w, v);
  WriteParam(w, p);

  MediaParamT<unsigned int> u2;
  MediaParamTB<ds_string> s2;
  MediaParamT<D3DXVECTOR3> v2;
  MediaParamTB<POINT> p2;
  Reader r(w.bytes());
  ReadParamRaw(r.stream, u2);
  ReadParamRaw(r.stream, s2);
  ReadParamRaw(r.stream, v2);
  ReadParamRaw(r.stream, p2);
  EXPECT_EQ(r.stream.Remaining(), 0u);
  // 0xFFFFFFFF survives the round trip, so the writer keeps all 32 bits.
  EXPECT_EQ(u2.Get(), 0xFFFFFFFFu);
  EXPECT_EQ(s2.Get(), u"Leaf");
  EXPECT_EQ(v2.Get(), v.Get());
  EXPECT_TRUE(MediaValueEqual(p2.Get(), p.Get()));
}

}  // namespace
