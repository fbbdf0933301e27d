// The file name an embedded music item is extracted under: whatever the stored path, the
// name is one plain component of the private directory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sound/ExtractAudioToTemp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t index = data[0];
  std::u16string path;
  for (std::size_t i = 1; i + 1 < size; i += 2) path.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
  const std::string name = MusicTempFileName(path, index);
  const std::string prefix = std::to_string(index) + "-";
  if (name.compare(0, prefix.size(), prefix) != 0) std::abort();
  const std::string rest = name.substr(prefix.size());
  if (rest.empty() || rest == "." || rest == ".." || rest.size() > 200) std::abort();
  for (unsigned char c : name)
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) std::abort();
  // Never a split character: every lead byte has its continuation bytes.
  for (std::size_t i = 0; i < name.size();) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    const std::size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    if (n == 0 || i + n > name.size()) std::abort();
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(name[i + k]) & 0xC0) != 0x80) std::abort();
    i += n;
  }
  return 0;
}
