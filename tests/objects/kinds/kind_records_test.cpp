// The kinds' records: each class written with its own fields changed reads back through
// the object registry as the same class and writes the same bytes; and the defaults each
// kind's constructor changes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

#include "document/DS_IOF_R.h"
#include "document/DS_IOF_W.h"
#include "document/ObjectRegistries.h"
#include "document/ResourceBuffer.h"
#include "objects/particles/DS_BirdConstructor.h"
#include "objects/particles/DS_FishConstructor.h"
#include "objects/particles/DS_FogConstructor.h"
#include "objects/particles/DS_GhostConstructor.h"
#include "objects/particles/DS_GodRayConstructor.h"
#include "objects/particles/DS_GrassConstructor.h"
#include "objects/particles/DS_LightingConstructor.h"
#include "objects/particles/DS_SparkleConstructor.h"
#include "tests/objects/kinds/kinds_fixture.h"

namespace kindtest {
namespace {

// Gives the exact bytes a description writes, so an original, a read-back copy and a clone can be
// compared byte for byte.
std::vector<std::uint8_t> Bytes(const DS_ABObj_Constructor& d) {
  DS_IOF_W w;
  d.Write(w);
  return w.bytes();
}

// One kind under test: a label for the trace, a factory for a default instance, and an optional
// edit of fields only that class writes. When the edit is null, the test skips the check that the
// written record differs from the defaults.
struct KindCase {
  const char* name;
  std::function<std::unique_ptr<DS_ParticleSystemCtrl>()> make;
  std::function<void(DS_ParticleSystemCtrl&)> changeOwnFields;
};

template <class K>
std::unique_ptr<DS_ParticleSystemCtrl> Make() {
  return std::make_unique<K>();
}

// Shared by fish, ghost and bird, so the static_cast compiles only while ghost and bird derive
// from the fish class. The values 12.5 and -3 differ from every default (80/50 and 50/50), so the
// record must change.
void ChangeFish(DS_ParticleSystemCtrl& d) {
  auto& f = static_cast<DS_FishConstructor&>(d);
  f.maxSpeedX = 12.5f;
  f.maxSpeedY = -3.0f;
}

const KindCase kKinds[] = {
    {"god ray", Make<DS_GodRayConstructor>,
     [](DS_ParticleSystemCtrl& d) { static_cast<DS_GodRayConstructor&>(d).angle.SetRaw(123); }},
    {"sparkle", Make<DS_SparkleConstructor>, nullptr},
    {"fish", Make<DS_FishConstructor>, ChangeFish},
    {"ghost", Make<DS_GhostConstructor>, ChangeFish},
    {"bird", Make<DS_BirdConstructor>, ChangeFish},
    {"fog", Make<DS_FogConstructor>,
     [](DS_ParticleSystemCtrl& d) {
       static_cast<DS_FogConstructor&>(d).maxSpeedX = 7.0f;
       static_cast<DS_FogConstructor&>(d).maxSpeedY = 9.0f;
     }},
    {"lightning", Make<DS_LightingConstructor>, nullptr},
    {"grass", Make<DS_GrassConstructor>,
     [](DS_ParticleSystemCtrl& d) { static_cast<DS_GrassConstructor&>(d).amplitude = 11.0f; }},
};

TEST(KindRecords, EveryKindReadsBackThroughTheRegistryAsWritten) {
  ParticleEnv env;
  for (const KindCase& c : kKinds) {
    SCOPED_TRACE(c.name);
    auto d = c.make();
    // Taken before any edit, so the EXPECT_NE below shows the kind's own fields reach its record.
    const auto defaults = Bytes(*d);
    if (c.changeOwnFields) c.changeOwnFields(*d);
    // Fields of the shared description, set on every kind so the read-back also covers the base
    // part.
    d->name = u"kind";
    d->count.SetRaw(7);
    d->phaseMax = 0.75f;
    const auto written = Bytes(*d);
    if (c.changeOwnFields) {
      EXPECT_NE(written, defaults);
    }

    ResourceBuffer buffer(written.data(), written.size());
    DS_IOF_R<ResourceBuffer> in(&buffer);
    // The registry picks the class from the name at the head of the record. Remaining() of 0 then
    // shows the reader consumed exactly the bytes Write produced, no fewer.
    std::unique_ptr<DS_ABObj_Constructor> back = GetConstructorReaderRegistry().ReadKnownByClassName(in);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(typeid(*back), typeid(*d));
    EXPECT_EQ(static_cast<DS_ParticleSystemCtrl&>(*back).count.Get(), 7u);
    // Writing the read-back object again and matching the original bytes shows the round trip
    // loses no field.
    EXPECT_EQ(Bytes(*back), written);

    // A clone is the same description.
    std::unique_ptr<DS_ParticleSystemCtrl> clone(d->Clone());
    // The clone must keep the dynamic class, not collapse to the base, and write identical bytes.
    EXPECT_EQ(typeid(*clone), typeid(*d));
    EXPECT_EQ(Bytes(*clone), written);
  }
}

// The speeds read 50 and 50, the ghost's defaults, so the nested fish record carries the ghost's
// values and not the fish's 80 and 50.
TEST(KindRecords, GhostAndBirdNestTheFishRecord) {
  ParticleEnv env;
  DS_GhostConstructor ghost;
  const auto bytes = Bytes(ghost);
  // "DS_GhostConstructor", 1, then "DS_FishConstructor", 1 and the two speeds.
  ResourceBuffer buffer(bytes.data(), bytes.size());
  DS_IOF_R<ResourceBuffer> in(&buffer);
  std::u16string name;
  std::int32_t version = 0;
  in.ReadString(name);
  in.ReadInt(version);
  EXPECT_EQ(name, u"DS_GhostConstructor");
  EXPECT_EQ(version, 1);
  in.ReadString(name);
  in.ReadInt(version);
  EXPECT_EQ(name, u"DS_FishConstructor");
  EXPECT_EQ(version, 1);
  float x = 0, y = 0;
  in.ReadFloat(x);
  in.ReadFloat(y);
  EXPECT_EQ(x, 50.0f);
  EXPECT_EQ(y, 50.0f);
  // Right after the fish speeds comes the shared sprite record's name, so nothing of the ghost's
  // own lies between them.
  in.ReadString(name);
  EXPECT_EQ(name, u"DS_BaseSpriteProp");
}

// Only the defaults each kind's constructor changes from the shared description are checked here.
TEST(KindRecords, ConstructorDefaults) {
  ParticleEnv env;
  DS_GodRayConstructor ray;
  EXPECT_EQ(ray.angle.Get(), 80u);
  EXPECT_FALSE(ray.storedFlag);

  DS_SparkleConstructor sparkle;
  EXPECT_TRUE(sparkle.storedFlag);

  DS_FishConstructor fish;
  EXPECT_EQ(fish.maxSpeedX, 80.0f);
  EXPECT_EQ(fish.maxSpeedY, 50.0f);
  DS_BirdConstructor bird;
  EXPECT_EQ(bird.maxSpeedX, 80.0f);
  EXPECT_EQ(bird.maxSpeedY, 50.0f);

  DS_GhostConstructor ghost;
  EXPECT_EQ(ghost.maxSpeedX, 50.0f);
  EXPECT_EQ(ghost.maxSpeedY, 50.0f);
  EXPECT_EQ(ghost.phaseRate, 0.66f);
  EXPECT_EQ(ghost.transparency.Get(), 50u);
  // Transparency 50 yields alpha byte 127, the same byte the fog defaults give.
  EXPECT_EQ(ghost.AlphaByte(), 127);
  EXPECT_EQ(ghost.sizeFactorMin, 1.0f);
  EXPECT_EQ(ghost.sizeFactorMax, 1.0f);

  DS_FogConstructor fog;
  EXPECT_EQ(fog.maxSpeedX, 40.0f);
  EXPECT_EQ(fog.maxSpeedY, 40.0f);
  EXPECT_EQ(fog.phaseMin, 0.2f);
  EXPECT_EQ(fog.phaseMax, 1.0f);
  EXPECT_EQ(fog.AlphaByte(), 127);

  DS_LightingConstructor lightning;
  EXPECT_EQ(lightning.blendMode.Get(), 1);
  EXPECT_TRUE(lightning.storedFlag);

  DS_GrassConstructor grass;
  // The sway amplitude; the motion tests set their own values over this default.
  EXPECT_EQ(grass.amplitude, 3.0f);
}

}  // namespace
}  // namespace kindtest
