// Feeds arbitrary bytes to the butterfly record reader. A record that reads is written,
// read back and written again, and both writings must agree; then its render object is
// made (without a device) and flown a few frames. A document error ends the input.
#include <cstddef>
#include <cstdint>

#include "document/DocumentError.h"
#include "document/ObjectRegistries.h"
#include "fuzz/support/record_round_trip.h"
#include "objects/models/DS_ButterflyConstructor.h"

namespace {

void RegisterButterfly(ConstructorRegistry& registry) {
  registry.Add<DS_ButterflyConstructor>(u"DS_ButterflyConstructor");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ConstructorRegistry registry(&RegisterButterfly);
  const RenderUnitScope view = fuzz::UseView(64, 48);
  try {
    auto d = fuzz::ReadAndCheckRecord(data, size, [](DS_IOF_Virtual& in) { return registry.ReadByClassName(in); });
    if (d) {
      auto object = d->CreateABObj();
      for (float t : {0.0f, 0.1f, 0.3f, 5.0f, 5.05f, 5.25f}) object->Update(t);
    }
  } catch (const DocumentError&) {
  }
  return 0;
}
