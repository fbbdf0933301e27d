// Feeds arbitrary bytes to the readers of the picture and discharge descriptions (still
// picture, flower, discharge picture, glowing discharge), chosen by the record's own class
// name. A record that reads is written again, read back and written once more: both
// writes must be the same bytes. The description then makes its render object (no device
// here), which is activated, updated and hit-tested.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "document/DS_IOF_R.h"
#include "document/DS_IOF_W.h"
#include "document/DocumentError.h"
#include "document/ObjectRegistries.h"
#include "document/ResourceBuffer.h"
#include "objects/DS_DischargeConstructor.h"
#include "objects/DS_DischargeFXConstructor.h"
#include "objects/DS_FlowerConstructor.h"
#include "objects/DS_StatObjConstructor.h"
#include "render/DS_ABObj.h"
#include "render/ViewMetrics.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

std::unique_ptr<DS_ABObj_Constructor> Read(const std::uint8_t* data, std::size_t size, std::size_t* left) {
  ResourceBuffer buffer(data, size);
  DS_IOF_R<ResourceBuffer> in(&buffer);
  std::unique_ptr<DS_ABObj_Constructor> d;
  try {
    d = ReadObjectByClassName(in);
  } catch (const DocumentError&) {
    return nullptr;
  }
  *left = in.Remaining();
  return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ViewMetrics metrics = [] {
    ConstructorRegistry& r = GetConstructorReaderRegistry();
    r.Add<DS_StatObjConstructor>(u"DS_StatObjConstructor");
    r.Add<DS_FlowerConstructor>(u"DS_FlowerConstructor");
    r.Add<DS_DischargeConstructor>(u"DS_DischargeConstructor");
    r.Add<DS_DischargeFXConstructor>(u"DS_DischargeFXConstructor");
    ViewMetrics m;
    m.viewWidth = 640;
    m.viewHeight = 480;
    m.scaleX = m.scaleY = 1.0f;
    return m;
  }();
  UseViewMetrics(&metrics);

  std::size_t left = 0;
  std::unique_ptr<DS_ABObj_Constructor> d = Read(data, size, &left);
  if (!d) return 0;

  DS_IOF_W first;
  d->Write(first);
  std::unique_ptr<DS_ABObj_Constructor> back = Read(first.bytes().data(), first.bytes().size(), &left);
  Check(back != nullptr);
  Check(left == 0);
  DS_IOF_W second;
  back->Write(second);
  Check(second.bytes() == first.bytes());

  std::unique_ptr<DS_ABObj> object = d->CreateABObj();
  object->Activate();
  for (float t : {0.0f, 0.1f, 0.5f, 0.3f, 0.45f}) object->Update(t);
  (void)object->HitTest(320.0f, 240.0f);
  (void)object->NeedsSceneTexture();
  object->OnDeviceLost();
  return 0;
}
