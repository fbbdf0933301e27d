/*
 * Tests the class-name registries. Each registry must list exactly the expected names in the
 * expected order. Reading an unknown class name still consumes the name and the int written after
 * it, then returns null. Lights and descriptions written with their own Write must be read back
 * through the registry as the same class, use up every byte, and write out identical bytes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/DS_IOF_R.h"
#include "document/DS_IOF_W.h"
#include "document/ObjectRegistries.h"
#include "document/ResourceBuffer.h"
#include "objects/models/DS_ClockConstructor.h"
#include "objects/screenfx/DS_WavesFX.h"
#include "slides/DS_2D_Light.h"
#include "slides/DS_MatrixCodeLight.h"
#include "slides/FakeLake2D.h"
#include "sound/DS_WAV_Constructor.h"

namespace {

TEST(ObjectRegistries, ListEveryRegisteredName) {
  // The vectors are compared element by element, so registration order is checked as well as
  // membership.
  EXPECT_EQ(GetLightReaderRegistry().Names(),
            (std::vector<std::u16string>{u"DS_2D_Light", u"DS_FlameLight", u"DS_GlassBallLight", u"DS_MatrixCodeLight", u"FakeUndervater", u"FakeLake2D", u"DS_WaterRingLight"}));
  EXPECT_EQ(GetSlideReaderRegistry().Names(), std::vector<std::u16string>{u"DS_SlideContainer"});
  EXPECT_EQ(GetConstructorReaderRegistry().Names(),
            (std::vector<std::u16string>{u"DS_GodRayConstructor", u"DS_SparkleConstructor", u"DS_FlowConstructor", u"DS_FishConstructor", u"DS_GhostConstructor", u"DS_FogConstructor", u"DS_LightingConstructor", u"DS_GrassConstructor", u"DS_RainConstructor", u"DS_StatObjConstructor", u"DS_FlowerConstructor", u"DS_BirdConstructor", u"DS_DischargeConstructor", u"DS_DischargeFXConstructor", u"DS_ButterflyConstructor", u"DS_ClockConstructor", u"DS_BackgroundCopy", u"DS_WavesFX", u"DS_LightFX", u"DS_PatternBrush", u"DS_PatternBrushC", u"DS_WaterFX", u"DS_MoveFX", u"DS_FireFX", u"DS_3D_in_2D_array_Constructor", u"DS_WAV_Constructor"}));
  // Each call returns the same registry object.
  EXPECT_EQ(&GetConstructorReaderRegistry(), &GetConstructorReaderRegistry());
}

TEST(ObjectRegistries, ReadObjectByClassNameReadsTheHeader) {
  DS_IOF_W w;
  w.WriteString(u"DS_NoSuchConstructor");
  // The reader must consume this int as well as the name, as the zero Remaining below shows.
  w.WriteInt(2);
  std::vector<std::uint8_t> bytes = w.bytes();
  ResourceBuffer buffer(bytes.data(), bytes.size());
  DS_IOF_R<ResourceBuffer> in(&buffer);
  EXPECT_EQ(ReadObjectByClassName(in), nullptr);
  EXPECT_EQ(buffer.Remaining(), 0u);
}

// An item written through its own Write, read back by its class name and written again:
// the reader made the same class, read every byte and the second record is the same.
template <class Read>
void ExpectRoundTrip(const DS_IOF_Item& item, Read read, const char* what) {
  DS_IOF_W first;
  item.Write(first);
  std::vector<std::uint8_t> bytes = first.bytes();
  ResourceBuffer buffer(bytes.data(), bytes.size());
  DS_IOF_R<ResourceBuffer> in(&buffer);
  auto back = read(in);
  ASSERT_NE(back, nullptr) << what;
  // typeid on the dereferenced pointer gives the dynamic type, so the check catches a reader that
  // made a base class or a different subclass.
  EXPECT_EQ(typeid(*back), typeid(item)) << what;
  EXPECT_EQ(buffer.Remaining(), 0u) << what;
  DS_IOF_W second;
  back->Write(second);
  EXPECT_EQ(second.bytes(), bytes) << what;
}

TEST(ObjectRegistries, LightsRoundTripThroughTheRegistry) {
  const auto read = [](DS_IOF_Virtual& s) { return GetLightReaderRegistry().ReadByClassName(s); };
  DS_MatrixCodeLight glyphs;
  // Values other than the defaults, so a reader that ignored these fields would produce different
  // bytes on the second write.
  glyphs.cellSize.SetRaw(24);
  glyphs.density.SetRaw(7);
  ExpectRoundTrip(glyphs, read, "glyph rain");
  FakeLake2D lake;
  ExpectRoundTrip(lake, read, "lake");
}

TEST(ObjectRegistries, DescriptionsRoundTripThroughTheRegistry) {
  DS_WavesFX waves;
  waves.angle.SetRaw(30);
  waves.mode.SetRaw(1);
  // Descriptions go through ReadObjectByClassName, whereas lights use the light registry directly.
  ExpectRoundTrip(waves, ReadObjectByClassName, "waves");
  DS_ClockConstructor clock;
  ExpectRoundTrip(clock, ReadObjectByClassName, "clock");
  DS_WAV_Constructor sound;
  ExpectRoundTrip(sound, ReadObjectByClassName, "sound");
}

}  // namespace
