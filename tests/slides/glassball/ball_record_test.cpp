// The glass ball's document record: field order, round trip, a record cut short.
#include <gtest/gtest.h>

#include "document/DS_IOF_R.h"
#include "document/DS_IOF_W.h"
#include "document/DocumentError.h"
#include "document/ObjectRegistries.h"
#include "document/ResourceBuffer.h"
#include "slides/DS_GlassBallLight.h"
#include "tests/support/record_round_trip.h"

namespace {

// The reader takes the fields in a fixed order: four image links (name, then a 64-bit key), speed,
// position, size, lens, five flags, two gradient colours, and then the base light's own record.
TEST(BallRecord, FieldsInTheirOrderWhateverTheVersion) {
  DS_IOF_W w;
  w.WriteString(u"DS_GlassBallLight");
  w.WriteInt(7);  // not looked at
  w.WriteString(u"shine.png");
  w.WriteInt64(11);
  w.WriteString(u"shade.png");
  w.WriteInt64(12);
  w.WriteString(u"stand.png");
  w.WriteInt64(13);
  w.WriteString(u"garden.jpg");
  w.WriteInt64(14);
  w.WriteUInt(50);           // speed
  w.WritePoint(POINT{-30, 40});
  w.WriteUInt(80);           // size
  w.WriteUInt(60);           // lens
  // These go, in order, to showOverlay1, showOverlay2, showStand, backgroundMode and motionMode,
  // as the checks below confirm.
  for (std::uint32_t flag : {0u, 2u, 1u, 1u, 2u}) w.WriteULong(flag);
  w.WriteInt(0x112233);
  w.WriteInt(0x445566);
  w.WriteString(u"DS_2D_Light");
  w.WriteInt(2);
  w.WriteString(u"hills.jpg");
  w.WriteInt64(99);
  // This value sits past the ball's record, so it stays unread and accounts for the 4 bytes left
  // over.
  w.WriteInt(1234);  // the next record

  std::size_t left = 0;
  auto read = recordtest::ReadLightBack(w.bytes(), &left);
  auto* ball = dynamic_cast<DS_GlassBallLight*>(read.get());
  ASSERT_NE(ball, nullptr);
  EXPECT_EQ(left, 4u);
  EXPECT_EQ(ball->overlayImage1.GetKey(), (FileKey{u"shine.png", 11}));
  EXPECT_EQ(ball->overlayImage2.GetKey(), (FileKey{u"shade.png", 12}));
  EXPECT_EQ(ball->standImage.GetKey(), (FileKey{u"stand.png", 13}));
  EXPECT_EQ(ball->backgroundImage.GetKey(), (FileKey{u"garden.jpg", 14}));
  EXPECT_EQ(ball->speed.Get(), 50u);
  EXPECT_FLOAT_EQ(ball->speed.scaled(), 2.0f) << "the scaled speed follows the raw value read";
  EXPECT_EQ(ball->ballPosition.Get().x, -30);
  EXPECT_EQ(ball->ballPosition.Get().y, 40);
  EXPECT_EQ(ball->ballSize.Get(), 80u);
  EXPECT_EQ(ball->lensStrength.Get(), 60u);
  EXPECT_EQ(ball->showOverlay1.Get(), 0);
  EXPECT_EQ(ball->showOverlay2.Get(), 2);
  EXPECT_EQ(ball->showStand.Get(), 1);
  EXPECT_EQ(ball->backgroundMode.Get(), 1);
  EXPECT_EQ(ball->motionMode.Get(), 2);
  EXPECT_EQ(ball->gradientColour1.Get(), 0x112233u);
  EXPECT_EQ(ball->gradientColour2.Get(), 0x445566u);
  EXPECT_EQ(ball->imageLink.GetKey(), (FileKey{u"hills.jpg", 99}));
  // effectOff has no field in the record, so a read ball always starts with it off.
  EXPECT_EQ(ball->effectOff.Get(), 0);
}

// Writing, reading and writing again must give identical bytes, so every written field must be
// read back into the same member.
TEST(BallRecord, WrittenAndReadBackTheSame) {
  DS_GlassBallLight ball;
  ball.overlayImage2.SetKeyRaw(FileKey{u"other.dll", 3});
  ball.speed.SetRaw(7);
  ball.ballPosition.SetRaw(POINT{5, -6});
  ball.lensStrength.SetRaw(100);
  ball.motionMode.SetRaw(0);
  ball.gradientColour2.SetRaw(0xFFFFFFFF);
  // This value is set here to show that it is not written.
  ball.effectOff.SetRaw(1);  // not written
  ball.camera.enabled.SetRaw(1);
  DS_IOF_W out;
  ball.Write(out);

  // The count starts at 99 so the check below shows that the reader actually set it.
  std::size_t left = 99;
  auto read = recordtest::ReadLightBack(out.bytes(), &left);
  auto* again = dynamic_cast<DS_GlassBallLight*>(read.get());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(again->effectOff.Get(), 0);
  // Links left unset come back with their defaults, which are resources of the common module.
  EXPECT_EQ(again->overlayImage1.GetKey(), (FileKey{u"common_res.dll", 58}));
  EXPECT_EQ(again->standImage.GetKey(), (FileKey{u"common_res.dll", 60}));
  EXPECT_EQ(again->backgroundImage.GetKey(), (FileKey{u"common_res.dll", 5}));
  EXPECT_EQ(again->camera.enabled.Get(), 1);
  DS_IOF_W rewritten;
  again->Write(rewritten);
  EXPECT_EQ(rewritten.bytes(), out.bytes());
}

// A reader that runs out of bytes must throw DocumentError rather than return a partly filled
// light.
TEST(BallRecord, RecordCutShortIsADocumentError) {
  DS_GlassBallLight ball;
  DS_IOF_W out;
  ball.Write(out);
  std::vector<std::uint8_t> bytes = out.bytes();
  // The cuts tried are half the record and the record missing only its last byte.
  for (std::size_t keep : {bytes.size() / 2, bytes.size() - 1}) {
    std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(keep));
    std::size_t left = 0;
    EXPECT_THROW(recordtest::ReadLightBack(cut, &left), DocumentError) << keep << " bytes";
  }
}

}  // namespace
