// The object-description registry and its registration list (see LightRegistry.cpp for
// the form).
#include "document/ObjectRegistries.h"

void RegisterConstructorClasses(ConstructorRegistry&) {}

ConstructorRegistry& GetConstructorReaderRegistry() {
  static ConstructorRegistry registry(&RegisterConstructorClasses);
  return registry;
}

std::unique_ptr<DS_ABObj_Constructor> ReadObjectByClassName(DS_IOF_Virtual& stream) {
  return GetConstructorReaderRegistry().ReadByClassName(stream);
}
