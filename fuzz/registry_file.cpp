// Feeds arbitrary bytes to the settings store's file reader. Whatever it accepts must
// write back to text that reads as the same store, and that text must be stable.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/win32/registry_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto store = registry_store::Parse(text);
  if (!store) return 0;
  const std::string written = registry_store::Serialize(*store);
  auto again = registry_store::Parse(written);
  if (!again || registry_store::Serialize(*again) != written) std::abort();
  for (const auto& key : store->keys()) {
    if (!again->FindKey(key.path)) std::abort();
    for (const auto& value : key.values) {
      const auto* back = again->FindValue(key.path, value.name);
      if (!back || back->type != value.type || back->data != value.data) std::abort();
    }
  }
  return 0;
}
