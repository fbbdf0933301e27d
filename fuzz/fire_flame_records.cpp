// Feeds arbitrary bytes to the fire effect's and the flame light's record readers. The
// first byte chooses the reader (low bits) and the version of a body (high bits); the
// rest is the record body (after the class name and version, as the registries hand it
// over) or, for the fire's own reader, the whole record. A record that reads is written,
// read and written again: both writes must match. A document error ends the input.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/support/record_round_trip.h"
#include "objects/screenfx/DS_FireFX.h"
#include "slides/DS_FlameLight.h"

namespace {

int Kind(std::uint8_t selector) { return (selector & 0x0F) % 3; }

std::unique_ptr<DS_IOF_Item> ReadWith(std::uint8_t selector, DS_IOF_Virtual& in) {
  const std::int32_t version = fuzz::SelectedVersion(selector, 2);  // 1 or 2
  switch (Kind(selector)) {
    case 0: return fuzz::ReadBody<DS_FireFX>(in, version);
    case 1: return DS_FireFX::ReadNew(in);
    default: return fuzz::ReadBody<DS_FlameLight>(in, version);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::CheckBodyReaders(data, size, 2, 1, &Kind, &ReadWith);
  return 0;
}
