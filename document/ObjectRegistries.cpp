/*
 * Each registry is a function-local static, built on the first call by running its family's
 * registration list, so later calls return the same filled object.
 */
#include "document/ObjectRegistries.h"

LightRegistry& GetLightReaderRegistry() {
  static LightRegistry registry(&RegisterLightClasses);
  return registry;
}

SlideRegistry& GetSlideReaderRegistry() {
  static SlideRegistry registry(&RegisterSlideClasses);
  return registry;
}

ConstructorRegistry& GetConstructorReaderRegistry() {
  static ConstructorRegistry registry(&RegisterConstructorClasses);
  return registry;
}

// A lookup in the description registry, keyed by the class name read from the stream.
std::unique_ptr<DS_ABObj_Constructor> ReadObjectByClassName(DS_IOF_Virtual& stream) {
  return GetConstructorReaderRegistry().ReadByClassName(stream);
}
