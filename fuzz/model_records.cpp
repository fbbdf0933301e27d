// Feeds arbitrary bytes to the falling-leaf and clock record readers. A record that reads
// is written, read back and written again, and both writings must agree; then its render
// object is made (without a device) and stepped a few frames. A document error ends the
// input.
#include <cstddef>
#include <cstdint>

#include "document/DocumentError.h"
#include "document/ObjectRegistries.h"
#include "fuzz/support/record_round_trip.h"
#include "objects/models/DS_3D_in_2D_array_Constructor.h"
#include "objects/models/DS_ClockConstructor.h"

namespace {

void RegisterModelClasses(ConstructorRegistry& registry) {
  registry.Add<DS_3D_in_2D_array_Constructor>(u"DS_3D_in_2D_array_Constructor");
  registry.Add<DS_ClockConstructor>(u"DS_ClockConstructor");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ConstructorRegistry registry(&RegisterModelClasses);
  const RenderUnitScope view = fuzz::UseView(64, 48);
  try {
    auto d = fuzz::ReadAndCheckRecord(data, size, [](DS_IOF_Virtual& in) { return registry.ReadByClassName(in); });
    if (d) {
      auto object = d->CreateABObj();
      for (float t : {0.0f, 0.1f, 5.0f, 5.05f}) object->Update(t);
    }
  } catch (const DocumentError&) {
  }
  return 0;
}
