// Feeds arbitrary bytes to the pattern brush's and the water effect's record readers. The
// first byte chooses the reader; the rest is the record body as the registry hands it
// over (after the class name and version). A record that reads is written, read and
// written again: both writes must match. Its clone is then stepped on the effect clock.
// A document error ends the input.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/support/record_round_trip.h"
#include "objects/screenfx/DS_PatternBrush.h"
#include "objects/screenfx/DS_WaterFX.h"

namespace {

int Kind(std::uint8_t selector) { return selector % 3; }

std::unique_ptr<DS_FX_Constructor> ReadWith(int kind, DS_IOF_Virtual& in, std::int32_t version) {
  switch (kind) {
    case 0: return fuzz::ReadBody<DS_PatternBrush>(in, version);
    case 1: return fuzz::ReadBody<DS_PatternBrushC>(in, version);
    default: return fuzz::ReadBody<DS_WaterFX>(in, version);
  }
}

// A written record read back through its body reader, as the version it names.
std::unique_ptr<DS_FX_Constructor> ReadWritten(int kind, DS_IOF_Virtual& in) {
  const fuzz::RecordHeader header = fuzz::ReadRecordHeader(in);
  return ReadWith(kind, in, header.version);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int kind = Kind(data[0]);
  auto item = fuzz::TryReadFrom(data + 1, size - 1, [&](DS_IOF_Virtual& in) { return ReadWith(kind, in, 1); });
  if (!item) return 0;
  fuzz::CheckWritesAgain(*item, [&](DS_IOF_Virtual& in) { return ReadWritten(kind, in); });
  try {
    auto clone = item->Clone();
    for (float t : {0.0f, 0.1f, 0.05f, 3.0f}) clone->Update(t);
  } catch (const DocumentError&) {
  }
  return 0;
}
