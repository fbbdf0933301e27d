// The 2D-light registry and its registration list. Every light class that a slide may
// name is added here, in registration order, with registry.Add<Class>(u"Class"); each
// class provides a default constructor and ReadFields(stream, version).
#include "document/ObjectRegistries.h"

void RegisterLightClasses(LightRegistry&) {}

LightRegistry& GetLightReaderRegistry() {
  static LightRegistry registry(&RegisterLightClasses);
  return registry;
}
