// The object-description registry and its registration list (see LightRegistry.cpp for
// the form).
#include "document/ObjectRegistries.h"
#include "objects/models/DS_3D_in_2D_array_Constructor.h"
#include "objects/screenfx/DS_BackgroundCopy.h"
#include "objects/particles/DS_BirdConstructor.h"
#include "objects/models/DS_ButterflyConstructor.h"
#include "objects/models/DS_ClockConstructor.h"
#include "objects/pictures/DS_DischargeConstructor.h"
#include "objects/pictures/DS_DischargeFXConstructor.h"
#include "objects/screenfx/DS_FireFX.h"
#include "objects/particles/DS_FishConstructor.h"
#include "objects/particles/DS_FlowConstructor.h"
#include "objects/pictures/DS_FlowerConstructor.h"
#include "objects/particles/DS_FogConstructor.h"
#include "objects/particles/DS_GhostConstructor.h"
#include "objects/particles/DS_GodRayConstructor.h"
#include "objects/particles/DS_GrassConstructor.h"
#include "objects/screenfx/DS_LightFX.h"
#include "objects/particles/DS_LightingConstructor.h"
#include "objects/screenfx/DS_MoveFX.h"
#include "objects/screenfx/DS_PatternBrush.h"
#include "objects/particles/DS_RainConstructor.h"
#include "objects/particles/DS_SparkleConstructor.h"
#include "objects/pictures/DS_StatObjConstructor.h"
#include "objects/screenfx/DS_WaterFX.h"
#include "objects/screenfx/DS_WavesFX.h"
#include "sound/DS_WAV_Constructor.h"

// Registers 26 object types, each under a string spelled like its class name. This function is
// passed to the registry's constructor below.
void RegisterConstructorClasses(ConstructorRegistry& registry) {
  registry.Add<DS_GodRayConstructor>(u"DS_GodRayConstructor");
  registry.Add<DS_SparkleConstructor>(u"DS_SparkleConstructor");
  registry.Add<DS_FlowConstructor>(u"DS_FlowConstructor");
  registry.Add<DS_FishConstructor>(u"DS_FishConstructor");
  registry.Add<DS_GhostConstructor>(u"DS_GhostConstructor");
  registry.Add<DS_FogConstructor>(u"DS_FogConstructor");
  registry.Add<DS_LightingConstructor>(u"DS_LightingConstructor");
  registry.Add<DS_GrassConstructor>(u"DS_GrassConstructor");
  registry.Add<DS_RainConstructor>(u"DS_RainConstructor");
  registry.Add<DS_StatObjConstructor>(u"DS_StatObjConstructor");
  registry.Add<DS_FlowerConstructor>(u"DS_FlowerConstructor");
  registry.Add<DS_BirdConstructor>(u"DS_BirdConstructor");
  registry.Add<DS_DischargeConstructor>(u"DS_DischargeConstructor");
  registry.Add<DS_DischargeFXConstructor>(u"DS_DischargeFXConstructor");
  registry.Add<DS_ButterflyConstructor>(u"DS_ButterflyConstructor");
  registry.Add<DS_ClockConstructor>(u"DS_ClockConstructor");
  // Screen effects are registered under their own class names, which have no Constructor suffix.
  registry.Add<DS_BackgroundCopy>(u"DS_BackgroundCopy");
  registry.Add<DS_WavesFX>(u"DS_WavesFX");
  registry.Add<DS_LightFX>(u"DS_LightFX");
  registry.Add<DS_PatternBrush>(u"DS_PatternBrush");
  // DS_PatternBrushC is a separate type with a name of its own, though it comes from the same
  // header as DS_PatternBrush.
  registry.Add<DS_PatternBrushC>(u"DS_PatternBrushC");
  registry.Add<DS_WaterFX>(u"DS_WaterFX");
  registry.Add<DS_MoveFX>(u"DS_MoveFX");
  registry.Add<DS_FireFX>(u"DS_FireFX");
  registry.Add<DS_3D_in_2D_array_Constructor>(u"DS_3D_in_2D_array_Constructor");
  // The sound constructor shares this registry with the visual objects.
  registry.Add<DS_WAV_Constructor>(u"DS_WAV_Constructor");
}

// A function-local static: it is built on first use, C++11 guarantees it is initialised only once
// even across threads, and every later reader shares it.
ConstructorRegistry& GetConstructorReaderRegistry() {
  static ConstructorRegistry registry(&RegisterConstructorClasses);
  return registry;
}

// Returns whatever the shared registry's ReadByClassName produces; ownership passes to the caller
// through the unique_ptr.
std::unique_ptr<DS_ABObj_Constructor> ReadObjectByClassName(DS_IOF_Virtual& stream) {
  return GetConstructorReaderRegistry().ReadByClassName(stream);
}
