// Feeds arbitrary bytes to the glass-ball light's record reader. A record that reads is
// written again; that record must read back whole and write the same bytes. A document
// error ends the input.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/record_round_trip.h"
#include "slides/DS_GlassBallLight.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ReadAndCheckRecord(data, size, [](DS_IOF_Virtual& in) { return DS_2D_Light::ReadByClassName(in); });
  return 0;
}
