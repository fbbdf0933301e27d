// The slide registry and its registration list (see LightRegistry.cpp for the form).
#include "document/ObjectRegistries.h"
#include "slides/DS_SlideContainer.h"

void RegisterSlideClasses(SlideRegistry& registry) { registry.Add<DS_SlideContainer>(u"DS_SlideContainer"); }

SlideRegistry& GetSlideReaderRegistry() {
  static SlideRegistry registry(&RegisterSlideClasses);
  return registry;
}
