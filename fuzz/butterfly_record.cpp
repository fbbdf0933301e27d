// Feeds arbitrary bytes to the butterfly record reader. A record that reads is written,
// read back and written again, and both writings must agree; then its render object is
// made (without a device) and flown a few frames. A document error ends the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "document/DS_IOF_R.h"
#include "document/DS_IOF_W.h"
#include "document/DocumentError.h"
#include "document/ObjectRegistries.h"
#include "document/ResourceBuffer.h"
#include "objects/DS_ButterflyConstructor.h"
#include "render/ViewMetrics.h"

namespace {

void RegisterButterfly(ConstructorRegistry& registry) {
  registry.Add<DS_ButterflyConstructor>(u"DS_ButterflyConstructor");
}

std::vector<std::uint8_t> Written(const DS_ABObj_Constructor& d) {
  DS_IOF_W w;
  d.Write(w);
  return w.bytes();
}

std::unique_ptr<DS_ABObj_Constructor> Read(const ConstructorRegistry& registry, const std::uint8_t* data,
                                           std::size_t size, std::size_t* left) {
  ResourceBuffer buffer(data, size);
  DS_IOF_R<ResourceBuffer> in(&buffer);
  auto d = registry.ReadByClassName(in);
  *left = in.Remaining();
  return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ConstructorRegistry registry(&RegisterButterfly);
  static ViewMetrics metrics;
  metrics.viewWidth = 64;
  metrics.viewHeight = 48;
  UseViewMetrics(&metrics);
  try {
    std::size_t left = 0;
    auto d = Read(registry, data, size, &left);
    if (d) {
      const auto first = Written(*d);
      auto back = Read(registry, first.data(), first.size(), &left);
      if (!back || left != 0 || Written(*back) != first) std::abort();
      auto object = d->CreateABObj();
      for (float t : {0.0f, 0.1f, 0.3f, 5.0f, 5.05f, 5.25f}) object->Update(t);
    }
  } catch (const DocumentError&) {
  }
  UseViewMetrics(nullptr);
  return 0;
}
