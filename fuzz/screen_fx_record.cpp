// Feeds arbitrary bytes to the screen effects' record readers and the under-water light's.
// The first byte chooses the reader; the rest is the record body (after the class name
// and version, as the registries hand it over) or, for the under-water effect, the whole
// record. A record that reads is written, read and written again: both writes must match.
// A document error ends the input.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/support/record_round_trip.h"
#include "objects/screenfx/DS_BackgroundCopy.h"
#include "objects/screenfx/DS_LightFX.h"
#include "objects/screenfx/DS_MoveFX.h"
#include "objects/screenfx/DS_UnderwaterFX.h"
#include "objects/screenfx/DS_WavesFX.h"
#include "slides/FakeUndervater.h"

namespace {

// The low four bits choose the reader, the high four the version of a body.
int Kind(std::uint8_t selector) { return (selector & 0x0F) % 6; }

std::unique_ptr<DS_IOF_Item> ReadWith(std::uint8_t selector, DS_IOF_Virtual& in) {
  const std::int32_t version = fuzz::SelectedVersion(selector, 3);  // 1, 2 or 3
  switch (Kind(selector)) {
    case 0: return fuzz::ReadBody<DS_BackgroundCopy>(in, version);
    case 1: return fuzz::ReadBody<DS_WavesFX>(in, version);
    case 2: return fuzz::ReadBody<DS_LightFX>(in, version);
    case 3: return fuzz::ReadBody<DS_MoveFX>(in, version);
    case 4: return DS_UnderwaterFX::ReadRecord(in);
    default: return fuzz::ReadBody<FakeUndervater>(in, version);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::CheckBodyReaders(data, size, 3, 4, &Kind, &ReadWith);
  return 0;
}
