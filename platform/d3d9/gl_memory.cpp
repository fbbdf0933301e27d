#include "platform/d3d9/gl_memory.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/log.h"

namespace sw::d3d9 {

const char* MemoryKindName(MemoryKind kind) {
  static const char* const kNames[kMemoryKinds] = {
      "managed textures", "default textures", "render targets", "system textures",
      "vertex buffers",   "index buffers",    "back buffer",    "depth surfaces"};
  return kNames[static_cast<int>(kind)];
}

void MemoryAccount::Add(MemoryKind kind, int64_t objects, int64_t cpuBytes, int64_t glBytes) {
  MemoryUse& n = now_[static_cast<int>(kind)];
  n.objects += objects;
  n.cpuBytes += cpuBytes;
  n.glBytes += glBytes;
  MemoryUse& p = peak_[static_cast<int>(kind)];
  p.objects = std::max(p.objects, n.objects);
  p.cpuBytes = std::max(p.cpuBytes, n.cpuBytes);
  p.glBytes = std::max(p.glBytes, n.glBytes);
  const MemoryUse t = Total();
  if (t.cpuBytes + t.glBytes > peakTotal_.cpuBytes + peakTotal_.glBytes) peakTotal_ = t;
}

MemoryUse MemoryAccount::Total() const {
  MemoryUse t;
  for (const MemoryUse& n : now_) {
    t.objects += n.objects;
    t.cpuBytes += n.cpuBytes;
    t.glBytes += n.glBytes;
  }
  return t;
}

void MemoryAccount::Report(int unit) const {
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  if (!out) return;
  Print(out, unit);
  std::fclose(out);
  std::string all(text, size);
  std::free(text);
  std::size_t start = 0;
  while (start < all.size()) {
    std::size_t end = all.find('\n', start);
    if (end == std::string::npos) end = all.size();
    sw::Log(sw::LogLevel::kNote, "%s", all.substr(start, end - start).c_str());
    start = end + 1;
  }
}

void MemoryAccount::Print(std::FILE* out, int unit) const {
  auto mib = [](int64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); };
  std::fprintf(out, "Direct3D unit %d, memory at its highest:\n  %-16s %7s %9s %9s\n", unit,
               "kind", "objects", "CPU MiB", "GL MiB");
  for (int k = 0; k < kMemoryKinds; ++k) {
    const MemoryUse& p = peak_[k];
    std::fprintf(out, "  %-16s %7lld %9.1f %9.1f\n", MemoryKindName(static_cast<MemoryKind>(k)),
                 static_cast<long long>(p.objects), mib(p.cpuBytes), mib(p.glBytes));
  }
  std::fprintf(out, "  %-16s %7lld %9.1f %9.1f\n", "all (together)",
               static_cast<long long>(peakTotal_.objects), mib(peakTotal_.cpuBytes),
               mib(peakTotal_.glBytes));
}

}  // namespace sw::d3d9
