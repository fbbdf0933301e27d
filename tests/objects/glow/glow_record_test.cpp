// The discharge's record with its nested glow, effect and sprite records; the defaults a
// new discharge starts from; the composite's tint; and the clone a render object owns.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "document/DS_IOF_R.h"
#include "document/DS_IOF_W.h"
#include "document/ObjectRegistries.h"
#include "document/ResourceBuffer.h"
#include "objects/pictures/DS_DischargeFXConstructor.h"
#include "tests/objects/particles/particles_fixture.h"
#include "tests/support/record_round_trip.h"

namespace glow {
namespace {

using recordtest::Bytes;
using recordtest::Written;

// A discharge built with no arguments starts from these values; the scaled parameters come from
// raw record values (jitter 50, flicker 100, morph 50 in the nested-record test below), so jitter
// divides by 100 and morph by 10.
TEST(DischargeRecord, NewDischargeDefaults) {
  DS_DischargeFXConstructor d;
  EXPECT_EQ(d.effectFile.GetKey(), (FileKey{u"common_res.dll", 97}));
  EXPECT_EQ(d.size.Get(), 50u);
  EXPECT_EQ(d.blendMode.Get(), 1);
  EXPECT_EQ(d.colour.Get(), 0x00FFFFCCu);
  EXPECT_EQ(d.blendColour.Get(), 0x00FF9900u);
  // The values set by the constructor are the present values of their histories.
  EXPECT_EQ(d.blendColour.undo().current(), 0x00FF9900u);
  EXPECT_EQ(d.size.undo().current(), 50u);
  EXPECT_FLOAT_EQ(d.strength.scaled(), 1.0f);
  EXPECT_FLOAT_EQ(d.jitter.scaled(), 0.5f);
  // Flicker runs the other way: raw 100 gives about 0 and raw 0 gives 0.1, so only a near
  // comparison is made.
  EXPECT_NEAR(d.flicker.scaled(), 0.0f, 1e-7);
  EXPECT_FLOAT_EQ(d.morph.scaled(), 5.0f);
  EXPECT_EQ(d.pictureChoice.Get(), 1);
  EXPECT_EQ(d.start.Get(), D3DXVECTOR3());
}

// Writes a discharge with every field changed, reads it through the registry and checks each
// field, the scaled values, the rewritten bytes and the tint.
TEST(DischargeRecord, RoundTripThroughTheRegistry) {
  particletest::ParticleEnv env;
  DS_DischargeFXConstructor d;
  d.name = u"arc";
  d.start.SetRaw(D3DXVECTOR3(10, 20, 1));
  d.end.SetRaw(D3DXVECTOR3(300, 40, -2));
  d.jitter.Set(20);
  d.pictureChoice.SetRaw(0);
  d.flicker.Set(0);
  d.morph.Set(10);
  d.blendColour.SetRaw(0x000000FF);
  d.strength.Set(50);
  d.effectFile.SetKeyRaw(FileKey{u"glow.fx", 1234});
  d.count.SetRaw(12);
  d.secondPicture.SetKeyRaw(FileKey{u"halo.png", 8});
  const Bytes bytes = Written(d);

  // Starts at 99 so the check below shows the reader set it to zero, meaning every written byte
  // was consumed.
  std::size_t left = 99;
  auto read = recordtest::ReadObjectBack(bytes, &left);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(left, 0u);
  auto& r = dynamic_cast<DS_DischargeFXConstructor&>(*read);
  EXPECT_EQ(r.name, u"arc");
  EXPECT_EQ(r.start.Get(), D3DXVECTOR3(10, 20, 1));
  EXPECT_EQ(r.end.Get(), D3DXVECTOR3(300, 40, -2));
  EXPECT_EQ(r.pictureChoice.Get(), 0);
  EXPECT_EQ(r.effectFile.GetKey(), (FileKey{u"glow.fx", 1234}));
  EXPECT_EQ(r.count.Get(), 12u);
  EXPECT_EQ(r.secondPicture.GetKey(), (FileKey{u"halo.png", 8}));
  EXPECT_EQ(r.blendColour.Get(), 0x000000FFu);
  // The scaled parameters follow the values read.
  EXPECT_FLOAT_EQ(r.jitter.scaled(), 0.2f);
  EXPECT_FLOAT_EQ(r.flicker.scaled(), 0.1f);
  EXPECT_FLOAT_EQ(r.morph.scaled(), 1.0f);
  EXPECT_FLOAT_EQ(r.strength.scaled(), 0.5f);
  // Rewriting the read object must reproduce the exact bytes, so no field is lost or reordered.
  EXPECT_EQ(Written(r), bytes);
  // Blend colour 0x000000FF at strength 50: red at half strength.
  const std::array<float, 4> tint = r.BlendColorValue();
  // The array is compared exactly, with strength as the fourth element.
  EXPECT_EQ(tint, (std::array<float, 4>{1.0f, 0.0f, 0.0f, 0.5f}));
}

// Walks the default record by hand to pin the field order: the discharge's own fields, then the
// glow, particle-system and sprite records, each behind a name and version header.
TEST(DischargeRecord, NestedRecordsInOrder) {
  particletest::ParticleEnv env;
  DS_DischargeFXConstructor d;
  const Bytes bytes = Written(d);
  ResourceBuffer buffer(bytes.data(), bytes.size());
  DS_IOF_R<ResourceBuffer> in(&buffer);
  auto header = [&in](const char16_t* name, std::int32_t version) {
    std::u16string s;
    std::int32_t v = 0;
    in.ReadString(s);
    in.ReadInt(v);
    EXPECT_EQ(s, name);
    EXPECT_EQ(v, version);
  };
  header(u"DS_DischargeFXConstructor", 1);
  // Six floats, all zero for a default discharge.
  for (int i = 0; i < 6; ++i) {
    float f = 1;
    in.ReadFloat(f);
    EXPECT_EQ(f, 0.0f);
  }
  std::uint32_t jitter = 0, choice = 0, flicker = 0, morph = 0;
  // The order and widths matter: the choice is read as a ULong between two UInts, and a change
  // here shifts every later field.
  in.ReadUInt(jitter);
  in.ReadULong(choice);
  in.ReadUInt(flicker);
  in.ReadUInt(morph);
  EXPECT_EQ(jitter, 50u);
  EXPECT_EQ(choice, 1u);
  EXPECT_EQ(flicker, 100u);
  EXPECT_EQ(morph, 50u);
  header(u"DS_GlowEffectCtrl", 1);
  std::int32_t colour = 0;
  std::uint32_t strength = 0;
  in.ReadInt(colour);
  in.ReadUInt(strength);
  EXPECT_EQ(colour, 0x00FF9900);
  EXPECT_EQ(strength, 100u);
  // The particle-system record carries the effect link, matching the default key checked above.
  header(u"DS_FXParticleSystemCtrl", 1);
  DS_FileLink3 link;
  DS_FileLink3::Read(in, link);
  EXPECT_EQ(link.GetKey(), (FileKey{u"common_res.dll", 97}));
  header(u"DS_BaseSpriteProp", 6);
}

// Cuts at 30 bytes, half way and one byte short; each must throw DocumentError rather than return
// a partial object.
TEST(DischargeRecord, ShortRecordsRaiseAnError) {
  particletest::ParticleEnv env;
  DS_DischargeFXConstructor d;
  const Bytes bytes = Written(d);
  for (std::size_t cut : {std::size_t{30}, bytes.size() / 2, bytes.size() - 1}) {
    const Bytes part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
    std::size_t left = 0;
    EXPECT_THROW(recordtest::ReadObjectBack(part, &left), DocumentError) << cut;
  }
}

TEST(DischargeRecord, CloneKeepsValuesAndPaths) {
  particletest::ParticleEnv env;
  DS_DischargeFXConstructor d;
  d.start.SetRaw(D3DXVECTOR3(0, 0, 0));
  d.end.SetRaw(D3DXVECTOR3(100, 0, 0));
  d.count.SetRaw(3);
  ParticleRecord p;
  d.InitParticle(p);
  d.lastPathTime = 0.7f;
  d.strength.Set(30);
  // A clone made while the paths are owed makes the same paths.
  std::unique_ptr<DS_DischargeFXConstructor> c(d.Clone());
  // This draw and d's settling both advance the generator before the clone settles, yet its paths
  // match, so owed paths rest on draws taken at InitParticle and carried into the clone.
  rand();
  d.SettlePaths();
  c->SettlePaths();
  ASSERT_EQ(c->nextPath.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(c->nextPath[i].position, d.nextPath[i].position);
    EXPECT_EQ(c->previousPath[i].direction, d.previousPath[i].direction);
  }
  // The clone also keeps the path-renewal time and the strength set before cloning.
  EXPECT_EQ(c->lastPathTime, 0.7f);
  EXPECT_FLOAT_EQ(c->strength.scaled(), 0.3f);
  EXPECT_EQ(Written(*c), Written(d));
}

}  // namespace
}  // namespace glow
