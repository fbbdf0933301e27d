/*
 * Keeps per-kind counts of objects, CPU bytes and GL bytes for one device, together with the
 * highest value each figure has reached, and writes them to the log. Add applies signed changes
 * and raises each peak on its own, so a kind's peak objects and peak bytes may come from different
 * moments. The overall peak, by contrast, is a whole snapshot, replaced only when CPU plus GL
 * bytes together exceed the previous best.
 */
#include "platform/d3d9/gl_memory.h"

#include <algorithm>

#include "platform/log.h"

namespace sw::d3d9 {

const char* MemoryKindName(MemoryKind kind) {
  // Indexed by the enum's value, so this order must follow MemoryKind.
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
  // Each figure's peak is raised independently of the others.
  p.objects = std::max(p.objects, n.objects);
  p.cpuBytes = std::max(p.cpuBytes, n.cpuBytes);
  p.glBytes = std::max(p.glBytes, n.glBytes);
  const MemoryUse t = Total();
  // Compares CPU plus GL bytes only; object counts do not decide which snapshot is kept.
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
  // Converts bytes to MiB with 1024 * 1024 bytes each, for display only.
  auto mib = [](int64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); };
  auto row = [&](const char* name, const MemoryUse& use) {
    sw::Log(sw::LogLevel::kNote, "  %-16s %7lld %9.1f %9.1f", name, static_cast<long long>(use.objects),
            mib(use.cpuBytes), mib(use.glBytes));
  };
  sw::Log(sw::LogLevel::kNote, "Direct3D unit %d, memory at its highest:", unit);
  sw::Log(sw::LogLevel::kNote, "  %-16s %7s %9s %9s", "kind", "objects", "CPU MiB", "GL MiB");
  for (int k = 0; k < kMemoryKinds; ++k) row(MemoryKindName(static_cast<MemoryKind>(k)), peak_[k]);
  row("all (together)", peakTotal_);
}

}  // namespace sw::d3d9
