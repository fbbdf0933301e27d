// Feeds arbitrary bytes to the glass-ball light's record reader. A record that reads is
// written again; that record must read back whole and write the same bytes. A document
// error ends the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "document/DS_IOF_R.h"
#include "document/DS_IOF_W.h"
#include "document/DocumentError.h"
#include "document/ResourceBuffer.h"
#include "slides/DS_GlassBallLight.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

std::unique_ptr<DS_2D_Light> Read(const std::uint8_t* data, std::size_t size, std::size_t* left) {
  ResourceBuffer buffer(data, size);
  DS_IOF_R<ResourceBuffer> in(&buffer);
  auto light = DS_2D_Light::ReadByClassName(in);
  *left = in.Remaining();
  return light;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  GetLightReaderRegistry().Add<DS_GlassBallLight>(u"DS_GlassBallLight");
  try {
    std::size_t left = 0;
    auto light = Read(data, size, &left);
    if (!light) return 0;
    DS_IOF_W first;
    light->Write(first);
    auto again = Read(first.bytes().data(), first.bytes().size(), &left);
    Check(again != nullptr && left == 0);
    DS_IOF_W second;
    again->Write(second);
    Check(second.bytes() == first.bytes());
  } catch (const DocumentError&) {
  }
  return 0;
}
