// The particle-system description's record in every version, and the version-1 pictures
// turned into resource-manager images.
#include <gtest/gtest.h>

#include "document/DS_IOF_R.h"
#include "document/DS_IOF_W.h"
#include "document/ResourceBuffer.h"
#include "tests/objects/particles/particles_fixture.h"
#include "tests/support/record_round_trip.h"

namespace particletest {
namespace {

// Reads one record from bytes into a fresh TestKind. Each test starts *left at a nonzero value and
// expects 0 afterwards, so 0 shows the reader took exactly the bytes that were written.
std::unique_ptr<TestKind> ReadBack(const std::vector<std::uint8_t>& bytes, std::size_t* left) {
  return recordtest::ReadRecordInto<TestKind>(bytes, left);
}

// The record up to the picture item, of the given version.
void WriteHead(DS_IOF_W& w, std::int32_t version) {
  // Writes the type name, the version and the base record of a description named rain, then the
  // fields in the order the reader takes them.
  TestKind base;
  base.name = u"rain";
  w.WriteString(u"DS_BaseSpriteProp");
  w.WriteInt(version);
  static_cast<const DS_ViewObjCtrl&>(base).WriteRecord(w);
  w.WriteUInt(12);                      // count
  // Only versions 1 and 2 hold a speed. In later versions it stays at its default, which the
  // older-version test sees as 50, while version 1 reads back 70.
  if (version <= 2) w.WriteUInt(70);    // speed
  w.WriteUInt(40);                      // size
  w.WriteUInt(50);                      // transparency
  w.WriteULong(1);                      // blend mode
  w.WriteInt(0x000000FF);               // colour
  // The five floats are read back as phaseRate, phaseMin, phaseMax, one value ExpectHead doesn't
  // check, and sizeFactorMax.
  for (float f : {0.5f, 0.25f, 0.75f, 1.0f, 2.0f}) w.WriteFloat(f);
}

// These are the items after the pictures in every version: extra count and value, atlas frame
// count and rate, and the atlas flag.
void WriteAtlas(DS_IOF_W& w) {
  w.WriteUInt(3);      // extra count
  w.WriteFloat(0.5f);  // extra value
  w.WriteUInt(4);      // atlas frames
  w.WriteFloat(2.0f);  // atlas rate
  w.WriteBool(true);
}

void ExpectHead(const TestKind& d) {
  EXPECT_EQ(d.name, u"rain");
  EXPECT_EQ(d.count.Get(), 12u);
  EXPECT_EQ(d.size.Get(), 40u);
  EXPECT_EQ(d.transparency.Get(), 50u);
  EXPECT_EQ(d.AlphaByte(), 127);  // recomputed when read
  EXPECT_EQ(d.blendMode.Get(), 1);
  EXPECT_EQ(d.colour.Get(), 0xFFu);
  EXPECT_EQ(d.phaseRate, 0.5f);
  EXPECT_EQ(d.phaseMin, 0.25f);
  EXPECT_EQ(d.phaseMax, 0.75f);
  EXPECT_EQ(d.sizeFactorMax, 2.0f);
  EXPECT_EQ(d.extraCount, 3u);
  EXPECT_EQ(d.atlasFrameCount, 4u);
  EXPECT_EQ(d.atlasFrameRate, 2.0f);
  EXPECT_TRUE(d.atlas);
}

// Every field is set away from its default, so a field the writer or reader skipped shows as a
// mismatch. Transparency 20 gives the alpha byte 204, just as 50 gives 127 in ExpectHead.
TEST(ParticleRecordFormat, VersionSixRoundTripsEveryField) {
  ParticleEnv env;
  TestKind d;
  d.name = u"sparks";
  d.relLeft = 0.5f;
  d.speed.SetRaw(60);
  d.count.SetRaw(7);
  d.size.SetRaw(33);
  d.transparency.Set(20);
  d.blendMode.SetRaw(2);
  d.colour.SetRaw(0x00123456);
  d.phaseRate = 0.1f;
  d.phaseMin = 0.2f;
  d.phaseMax = 1.5f;
  d.sizeFactorMin = 0.5f;
  d.sizeFactorMax = 3.0f;
  d.picture.SetKeyRaw(FileKey{u"common_res.dll", 12});
  d.secondPicture.SetKeyRaw(FileKey{u"glow.png", 99});
  d.extraCount = 9;
  d.extraValue = 1.25f;
  d.atlasFrameCount = 5;
  d.atlasFrameRate = 3.5f;
  d.atlas = true;
  d.pictureSource = 1;
  d.flipV.SetRaw(1);
  d.flipU.SetRaw(-1);
  d.staticPicture.SetRaw(1);
  d.UpdatePixelRect();
  DS_IOF_W out;
  d.Write(out);
  std::size_t left = 99;
  auto r = ReadBack(out.bytes(), &left);
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(r->name, u"sparks");
  EXPECT_EQ(r->relLeft, 0.5f);
  EXPECT_EQ(r->speed.Get(), 60u);
  EXPECT_EQ(r->count.Get(), 7u);
  EXPECT_EQ(r->AlphaByte(), 204);
  EXPECT_EQ(r->colour.Get(), 0x00123456u);
  EXPECT_EQ(r->phaseMax, 1.5f);
  EXPECT_EQ(r->picture.GetKey(), (FileKey{u"common_res.dll", 12}));
  EXPECT_EQ(r->secondPicture.GetKey(), (FileKey{u"glow.png", 99}));
  EXPECT_EQ(r->extraValue, 1.25f);
  EXPECT_EQ(r->pictureSource, 1u);
  EXPECT_EQ(r->flipU.Get(), -1);
  EXPECT_EQ(r->staticPicture.Get(), 1);
  DS_IOF_W again;
  r->Write(again);
  // Writing the read object again yields identical bytes, so reading loses or changes nothing the
  // writer stores.
  EXPECT_EQ(again.bytes(), out.bytes());

  // The copy a render object owns carries the same record.
  std::unique_ptr<DS_ParticleSystemCtrl> clone(r->Clone());
  DS_IOF_W cloned;
  clone->Write(cloned);
  EXPECT_EQ(cloned.bytes(), out.bytes());
  // The clone also carries the alpha computed from transparency 20, not only the percent.
  EXPECT_EQ(clone->transparency.scaled(), 204);
}

// Each case marks which trailing items its version holds. Version 3 holds none of them, 4 adds the
// picture source, 5 adds the two flips, and 6 adds the static-picture flag.
TEST(ParticleRecordFormat, OlderVersionsReadOnlyWhatTheyHold) {
  struct Case {
    std::int32_t version;
    bool flips, staticFlag, source;
  };
  for (const Case& c : {Case{3, false, false, false}, Case{4, false, false, true},
                        Case{5, true, false, true}, Case{6, true, true, true}}) {
    DS_IOF_W w;
    WriteHead(w, c.version);
    // From version 3 the pictures are two file links, the second one empty, in place of version
    // 1's embedded frames.
    DS_FileLink3::Write(w, DS_FileLink3(FileKey{u"leaf.png", 5}));
    DS_FileLink3::Write(w, DS_FileLink3());
    WriteAtlas(w);
    // The trailing items go in reading order: picture source, the two flips, then the static flag.
    if (c.source) w.WriteULong(1);
    if (c.flips) {
      w.WriteULong(1);
      w.WriteULong(1);
    }
    if (c.staticFlag) w.WriteULong(1);
    std::size_t left = 99;
    auto d = ReadBack(w.bytes(), &left);
    SCOPED_TRACE(c.version);
    // Every version is read exactly to its end, which shows the reader takes no item the version
    // lacks.
    EXPECT_EQ(left, 0u);
    ExpectHead(*d);
    // No version from 3 on holds a speed, so it stays at the default 50.
    EXPECT_EQ(d->speed.Get(), 50u);
    EXPECT_EQ(d->picture.GetKey(), (FileKey{u"leaf.png", 5}));
    EXPECT_EQ(d->pictureSource, c.source ? 1u : 0u);
    EXPECT_EQ(d->flipV.Get(), c.flips ? 1 : 0);
    EXPECT_EQ(d->flipU.Get(), c.flips ? 1 : 0);
    EXPECT_EQ(d->staticPicture.Get(), c.staticFlag ? 1 : 0);
  }
}

// Version 1 stores speed 70. The picture is a count of embedded frames followed by a separately
// embedded second picture, and after the atlas items comes a list of frame durations. These wait
// in v1Frames, v1SecondPicture and v1Durations until PrepareTextures.
TEST(ParticleRecordFormat, VersionOneCarriesSpeedAndEmbeddedFrames) {
  ParticleEnv env;
  DS_IOF_W w;
  WriteHead(w, 1);
  DocResource a(u"a.png"), b(u"b.png"), second(u"second.png");
  second.resourceId = 21;
  w.WriteInt(2);
  w.WriteResource(a);
  w.WriteResource(b);
  w.WriteResource(second);
  WriteAtlas(w);
  w.WriteInt(2);
  w.WriteFloat(0.1f);
  w.WriteFloat(0.3f);
  std::size_t left = 99;
  auto d = ReadBack(w.bytes(), &left);
  EXPECT_EQ(left, 0u);
  ExpectHead(*d);
  EXPECT_EQ(d->speed.Get(), 70u);
  ASSERT_EQ(d->v1Frames.size(), 2u);
  EXPECT_EQ(d->v1Frames[1].name, u"b.png");
  EXPECT_EQ(d->v1SecondPicture.resourceId, 21u);
  EXPECT_EQ(d->v1Durations, (std::vector<float>{0.1f, 0.3f}));
  // The picture link stays empty until the frames become a manager image.
  EXPECT_TRUE(d->picture.GetPath().empty());

  // The first render object turns the frames into one image of the resource manager.
  d->PrepareTextures();
  EXPECT_FALSE(d->picture.GetPath().empty());
  // The embedded second picture's resourceId 21 becomes the link's stamp.
  EXPECT_EQ(d->secondPicture.GetStamp(), 21);
  EXPECT_TRUE(d->v1Frames.empty());
  EXPECT_TRUE(d->v1Durations.empty());
  // The durations move to the manager's image for the new link.
  EXPECT_EQ(env.manager().GetImageTextures(d->picture).durations, (std::vector<float>{0.1f, 0.3f}));
  const FileKey prepared = d->picture.GetKey();
  d->PrepareTextures();  // once only
  // The second call finds the lists empty and keeps the same key.
  EXPECT_EQ(d->picture.GetKey(), prepared);
}

// The reader must throw before it allocates the list. Here left starts at 0 because only the throw
// is checked.
TEST(ParticleRecordFormat, DamagedListCountsRaiseInsteadOfAllocating) {
  DS_IOF_W w;
  WriteHead(w, 1);
  w.WriteInt(-1);  // four billion frames
  std::size_t left = 0;
  EXPECT_ANY_THROW(ReadBack(w.bytes(), &left));
}

// The defaults are alpha 255, count 1, a white tint, and a count whose undo history starts at its
// value. Percent 101 gives 254 rather than a clamp. NextFrame wraps to 0 after the last atlas
// frame, and a frame count of 0 acts as one frame, so the index stays 0.
TEST(ParticleDescription, TransparencyByteAndAtlasFrames) {
  TestKind d;
  EXPECT_EQ(d.AlphaByte(), 255);
  EXPECT_EQ(d.count.Get(), 1u);
  EXPECT_EQ(d.colour.Get(), 0x00FFFFFFu);
  EXPECT_EQ(d.count.undo().current(), 1u);
  for (auto [percent, byte] : {std::pair{0u, 255}, {50u, 127}, {100u, 0}, {101u, 254}}) {
    d.transparency.Set(percent);
    EXPECT_EQ(d.AlphaByte(), byte) << percent;
  }
  d.atlasFrameCount = 3;
  EXPECT_EQ(d.NextFrame(0), 1u);
  EXPECT_EQ(d.NextFrame(1), 2u);
  EXPECT_EQ(d.NextFrame(2), 0u);
  d.atlasFrameCount = 0;  // counts as one frame
  EXPECT_EQ(d.NextFrame(0), 0u);
}

}  // namespace
}  // namespace particletest
