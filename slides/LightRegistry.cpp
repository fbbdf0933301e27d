// The 2D-light registry and its registration list. Every light class that a slide may
// name is added here, in registration order, with registry.Add<Class>(u"Class"); each
// class provides a default constructor and ReadFields(stream, version).
#include "document/ObjectRegistries.h"
#include "slides/DS_2D_Light.h"
#include "slides/DS_FlameLight.h"
#include "slides/DS_GlassBallLight.h"
#include "slides/DS_MatrixCodeLight.h"
#include "slides/DS_WaterRingLight.h"
#include "slides/FakeLake2D.h"
#include "slides/FakeUndervater.h"

void RegisterLightClasses(LightRegistry& registry) {
  registry.Add<DS_2D_Light>(u"DS_2D_Light");
  registry.Add<DS_FlameLight>(u"DS_FlameLight");
  registry.Add<DS_GlassBallLight>(u"DS_GlassBallLight");
  registry.Add<DS_MatrixCodeLight>(u"DS_MatrixCodeLight");
  registry.Add<FakeUndervater>(u"FakeUndervater");
  registry.Add<FakeLake2D>(u"FakeLake2D");
  registry.Add<DS_WaterRingLight>(u"DS_WaterRingLight");
}

LightRegistry& GetLightReaderRegistry() {
  static LightRegistry registry(&RegisterLightClasses);
  return registry;
}
