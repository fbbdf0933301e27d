// The light's document record: written and read back, older versions, the registry.
#include <gtest/gtest.h>

#include "document/DS_IOF_R.h"
#include "document/DS_IOF_W.h"
#include "document/ResourceBuffer.h"
#include "slides/DS_2D_Light.h"
#include "tests/support/record_round_trip.h"

namespace {

// These are the values a light keeps when its record ends before the link and the camera.
void ExpectDefaults(const DS_2D_Light& light) {
  EXPECT_EQ(light.imageLink.GetPath(), u"common_res.dll");
  EXPECT_EQ(light.imageLink.GetStamp(), 5);
  EXPECT_EQ(light.camera.enabled.Get(), 0);
  EXPECT_EQ(light.camera.zoom.Get(), 120u);
  EXPECT_EQ(light.camera.speed.Get(), 50u);
}

TEST(LightRecord, RoundTripKeepsPictureAndCamera) {
  DS_2D_Light light;
  // The stamp needs more than 32 bits, so the round trip fails if it is cut short on the way.
  light.imageLink.SetKeyRaw(FileKey{u"hills.png", 0x1234567890LL});
  light.camera.enabled.SetRaw(1);
  light.camera.zoom.SetRaw(150);
  light.camera.speed.SetRaw(80);
  DS_IOF_W out;
  light.Write(out);

  std::size_t left = 99;
  auto read = recordtest::ReadLightBack(out.bytes(), &left);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(read->imageLink.GetKey(), (FileKey{u"hills.png", 0x1234567890LL}));
  EXPECT_EQ(read->camera.enabled.Get(), 1);
  EXPECT_EQ(read->camera.zoom.Get(), 150u);
  EXPECT_EQ(read->camera.speed.Get(), 80u);
  // The view width and the scene texture are not in the record. The read light has them at zero
  // and null.
  EXPECT_EQ(read->viewWidth, 0);
  EXPECT_EQ(*read->GetSceneTexture(), nullptr);

  // Written again, the record is the same bytes.
  DS_IOF_W again;
  read->Write(again);
  EXPECT_EQ(again.bytes(), out.bytes());
}

TEST(LightRecord, OlderVersionsKeepTheDefaultsOfWhatTheyLack) {
  {  // version 1: nothing after the version
    DS_IOF_W w;
    w.WriteString(u"DS_2D_Light");
    w.WriteInt(1);
    w.WriteInt(777);  // the next record's data stays unread
    std::size_t left = 0;
    auto light = recordtest::ReadLightBack(w.bytes(), &left);
    ASSERT_NE(light, nullptr);
    ExpectDefaults(*light);
    // A remainder of 4 is exactly the one trailing int. The reader took the name and version and
    // stopped.
    EXPECT_EQ(left, 4u);
  }
  {  // version 2: the link, no camera
    // Version 2 carries the path and a 64-bit stamp but no camera, so zoom keeps its default of
    // 120.
    DS_IOF_W w;
    w.WriteString(u"DS_2D_Light");
    w.WriteInt(2);
    w.WriteString(u"sea.jpg");
    w.WriteInt64(42);
    std::size_t left = 99;
    auto light = recordtest::ReadLightBack(w.bytes(), &left);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->imageLink.GetKey(), (FileKey{u"sea.jpg", 42}));
    EXPECT_EQ(light->camera.zoom.Get(), 120u);
    EXPECT_EQ(left, 0u);
  }
}

// The version is still consumed for an unknown class, so only the int after it is left. The caller
// can then skip the rest of the record.
TEST(LightRecord, UnknownClassGivesNullAfterTheVersion) {
  DS_IOF_W w;
  w.WriteString(u"DS_2D_Lamp");
  w.WriteInt(3);
  w.WriteInt(5);
  std::size_t left = 0;
  EXPECT_EQ(recordtest::ReadLightBack(w.bytes(), &left), nullptr);
  EXPECT_EQ(left, 4u);
}

// ReadRecord is static and fills an existing light. A Remaining() of zero shows that the camera
// part was read in full after the empty path and the stamp 12.
TEST(LightRecord, BasePartOfADerivedRecordReadsIntoAnExistingLight) {
  // A derived light's base part: its name and version are read and not compared.
  DSM_Camera camera;
  camera.enabled.SetRaw(1);
  DS_IOF_W w;
  w.WriteString(u"AnyBaseName");
  w.WriteInt(3);
  w.WriteString(u"");
  w.WriteInt64(12);
  camera.WriteRecord(w);

  ResourceBuffer buffer(w.bytes().data(), w.bytes().size());
  DS_IOF_R<ResourceBuffer> in(&buffer);
  DS_2D_Light target;
  DS_2D_Light::ReadRecord(in, target);
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_EQ(target.imageLink.GetKey(), (FileKey{u"", 12}));
  EXPECT_EQ(target.camera.enabled.Get(), 1);
}

// The lookup uses the exact class name that plain light records carry.
TEST(LightRecord, RegistryNamesThePlainLight) {
  EXPECT_NE(DS_2D_Light::GetReaderRegistry().Find(u"DS_2D_Light"), nullptr);
}

}  // namespace
