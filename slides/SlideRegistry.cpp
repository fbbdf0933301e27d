// The slide registry and its registration list (see LightRegistry.cpp for the form).
#include "document/ObjectRegistries.h"

void RegisterSlideClasses(SlideRegistry&) {}

SlideRegistry& GetSlideReaderRegistry() {
  static SlideRegistry registry(&RegisterSlideClasses);
  return registry;
}
