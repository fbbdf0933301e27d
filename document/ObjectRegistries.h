// The three class registries of the document: 2D lights, slides and object descriptions.
// Each is built on first use from its family's registration list, which names every class
// of the family in registration order. A family's accessor and list live together in one
// source file in a folder whose library can see every class of the family:
// slides/LightRegistry.cpp, slides/SlideRegistry.cpp and objects/ConstructorRegistry.cpp.
#pragma once

#include <memory>

#include "document/ClassRegistry.h"
#include "document/DS_ABObj_Constructor.h"

class DS_2D_Light;
class DS_SlideContainer;

using IOF_Virtual_Reader = IOF_Virtual_ReaderII<DS_ABObj_Constructor>;
template <class T>
using IOF_Virtual_ReaderT = IOF_Virtual_ReaderT_II<T, DS_ABObj_Constructor>;

using LightRegistry = ClassRegistry<DS_2D_Light>;
using SlideRegistry = ClassRegistry<DS_SlideContainer>;
using ConstructorRegistry = ClassRegistry<DS_ABObj_Constructor>;

LightRegistry& GetLightReaderRegistry();
SlideRegistry& GetSlideReaderRegistry();
ConstructorRegistry& GetConstructorReaderRegistry();

// The registration lists, one per family.
void RegisterLightClasses(LightRegistry& registry);
void RegisterSlideClasses(SlideRegistry& registry);
void RegisterConstructorClasses(ConstructorRegistry& registry);

// An object description read through the description registry; null for a name that is
// not registered (the stream then stands after the version).
std::unique_ptr<DS_ABObj_Constructor> ReadObjectByClassName(DS_IOF_Virtual& stream);
