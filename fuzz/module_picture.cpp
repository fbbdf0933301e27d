// Feeds arbitrary bytes to the reader of multi-frame module pictures. What it accepts
// must fit in the bytes given and read back the same after writing it out again.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "document/DS_IOF_W.h"
#include "document/ModulePicture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto picture = ParseModulePicture(data, size);
  if (!picture) return 0;
  size_t claimed = 8 + picture->durations.size() * 4;
  for (const DocResource& r : picture->records) claimed += 16 + r.size();
  if (claimed > size) std::abort();

  DS_IOF_W w;
  w.WriteUInt(static_cast<std::uint32_t>(picture->durations.size()));
  for (float d : picture->durations) w.WriteFloat(d);
  w.WriteUInt(static_cast<std::uint32_t>(picture->records.size()));
  for (const DocResource& r : picture->records) w.WriteResource(r);
  const auto again = ParseModulePicture(w.bytes().data(), w.bytes().size());
  if (!again || again->records.size() != picture->records.size() ||
      again->durations.size() != picture->durations.size())
    std::abort();
  if (!picture->durations.empty() &&
      std::memcmp(again->durations.data(), picture->durations.data(), picture->durations.size() * 4) != 0)
    std::abort();
  for (size_t i = 0; i < again->records.size(); ++i) {
    const DocResource& a = again->records[i];
    const DocResource& b = picture->records[i];
    if (a.resourceId != b.resourceId || a.module != b.module || a.name != b.name || a.data != b.data) std::abort();
  }
  return 0;
}
