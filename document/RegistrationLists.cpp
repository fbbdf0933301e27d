// The registration lists of the three class families. Every class that a document may
// name where any class of its family stands is added here, in registration order, with
// registry.Add<Class>(u"Class"); each class provides a default constructor and
// ReadFields(stream, version).
#include "document/ObjectRegistries.h"

void RegisterLightClasses(LightRegistry&) {}

void RegisterSlideClasses(SlideRegistry&) {}

void RegisterConstructorClasses(ConstructorRegistry&) {}
