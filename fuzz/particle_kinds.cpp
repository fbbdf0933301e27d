// Feeds arbitrary bytes to the readers of every particle kind (the record names its class).
// A record that reads is written again, read back and written once more: both writes
// must be the same bytes. The description then makes its render object (no device here),
// which is updated over a few frames, moving every particle through the kind's rules.
#include <cstddef>
#include <cstdint>

#include "document/ClassRegistry.h"
#include "fuzz/support/record_round_trip.h"
#include "objects/particles/DS_BirdConstructor.h"
#include "objects/particles/DS_FishConstructor.h"
#include "objects/particles/DS_FlowConstructor.h"
#include "objects/particles/DS_FogConstructor.h"
#include "objects/particles/DS_GhostConstructor.h"
#include "objects/particles/DS_GodRayConstructor.h"
#include "objects/particles/DS_GrassConstructor.h"
#include "objects/particles/DS_LightingConstructor.h"
#include "objects/particles/DS_RainConstructor.h"
#include "objects/particles/DS_SparkleConstructor.h"
#include "render/DS_ABObj.h"

namespace {

using KindRegistry = ClassRegistry<DS_ABObj_Constructor>;

void RegisterKinds(KindRegistry& r) {
  r.Add<DS_GodRayConstructor>(u"DS_GodRayConstructor");
  r.Add<DS_SparkleConstructor>(u"DS_SparkleConstructor");
  r.Add<DS_FlowConstructor>(u"DS_FlowConstructor");
  r.Add<DS_RainConstructor>(u"DS_RainConstructor");
  r.Add<DS_FishConstructor>(u"DS_FishConstructor");
  r.Add<DS_GhostConstructor>(u"DS_GhostConstructor");
  r.Add<DS_BirdConstructor>(u"DS_BirdConstructor");
  r.Add<DS_FogConstructor>(u"DS_FogConstructor");
  r.Add<DS_LightingConstructor>(u"DS_LightingConstructor");
  r.Add<DS_GrassConstructor>(u"DS_GrassConstructor");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static KindRegistry registry(&RegisterKinds);
  const RenderUnitScope view = fuzz::UseView(640, 480);

  std::unique_ptr<DS_ABObj_Constructor> d =
      fuzz::ReadAndCheckRecord(data, size, [](DS_IOF_Virtual& in) { return registry.ReadKnownByClassName(in); });
  if (!d) return 0;

  std::unique_ptr<DS_ABObj> object = d->CreateABObj();
  object->Activate();
  for (float t : {0.0f, 0.1f, 0.5f, 1.7f, 0.3f, 2.9f}) object->Update(t);
  return 0;
}
