// The 2D-light registry and its registration list. Every light class that a slide may
// name is added here, in registration order, with registry.Add<Class>(u"Class"); each
// class provides a default constructor and ReadFields(stream, version).
#include "document/ObjectRegistries.h"
#include "slides/DS_2D_Light.h"

void RegisterLightClasses(LightRegistry& registry) { registry.Add<DS_2D_Light>(u"DS_2D_Light"); }

LightRegistry& GetLightReaderRegistry() {
  static LightRegistry registry(&RegisterLightClasses);
  return registry;
}
