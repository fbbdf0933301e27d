// Feeds arbitrary bytes to the readers of the picture and discharge descriptions (still
// picture, flower, discharge picture, glowing discharge), chosen by the record's own class
// name. A record that reads is written again, read back and written once more: both
// writes must be the same bytes. The description then makes its render object (no device
// here), which is activated, updated and hit-tested.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "document/ObjectRegistries.h"
#include "fuzz/support/record_round_trip.h"
#include "objects/pictures/DS_DischargeConstructor.h"
#include "objects/pictures/DS_DischargeFXConstructor.h"
#include "objects/pictures/DS_FlowerConstructor.h"
#include "objects/pictures/DS_StatObjConstructor.h"
#include "render/DS_ABObj.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool registered = [] {
    ConstructorRegistry& r = GetConstructorReaderRegistry();
    r.Add<DS_StatObjConstructor>(u"DS_StatObjConstructor");
    r.Add<DS_FlowerConstructor>(u"DS_FlowerConstructor");
    r.Add<DS_DischargeConstructor>(u"DS_DischargeConstructor");
    r.Add<DS_DischargeFXConstructor>(u"DS_DischargeFXConstructor");
    return true;
  }();
  (void)registered;
  const RenderUnitScope view = fuzz::UseView(640, 480, 1.0f);

  std::unique_ptr<DS_ABObj_Constructor> d =
      fuzz::ReadAndCheckRecord(data, size, [](DS_IOF_Virtual& in) { return ReadObjectByClassName(in); });
  if (!d) return 0;

  std::unique_ptr<DS_ABObj> object = d->CreateABObj();
  object->Activate();
  for (float t : {0.0f, 0.1f, 0.5f, 0.3f, 0.45f}) object->Update(t);
  (void)object->HitTest(320.0f, 240.0f);
  (void)object->NeedsSceneTexture();
  object->OnDeviceLost();
  return 0;
}
