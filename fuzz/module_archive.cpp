// Feeds arbitrary bytes to the resource module archive reader. Whatever it accepts must
// lie within the bytes given, and must survive a rewrite and a second read unchanged.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/win32/module_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto entries = module_archive::Parse(data, size);
  if (!entries) return 0;
  std::vector<module_archive::Resource> resources;
  for (const module_archive::Entry& e : *entries) {
    if (static_cast<std::uint64_t>(e.offset) + e.size > size || e.id == 0) std::abort();
    resources.push_back({e.typeName, e.typeId, e.id, std::vector<std::uint8_t>(data + e.offset, data + e.offset + e.size)});
  }
  const auto rebuilt = module_archive::Build(resources);
  if (!rebuilt) return 0;  // repeated (type, id) pairs are refused
  const auto again = module_archive::Parse(rebuilt->data(), rebuilt->size());
  if (!again || again->size() != entries->size()) std::abort();
  for (size_t i = 0; i < again->size(); ++i) {
    const module_archive::Entry& a = (*again)[i];
    const module_archive::Entry& b = (*entries)[i];
    if (a.typeName != b.typeName || a.typeId != b.typeId || a.id != b.id || a.size != b.size) std::abort();
  }
  return 0;
}
