// What the device's resources hold, by kind: objects, bytes in process memory (copies the
// layer keeps for locking) and bytes of GL storage (estimated from sizes and formats).
#pragma once

#include <array>
#include <cstdint>

namespace sw::d3d9 {

enum class MemoryKind : int {
  kManagedTexture,
  kDefaultTexture,
  kRenderTarget,
  kSystemTexture,
  kVertexBuffer,
  kIndexBuffer,
  kBackBuffer,
  kDepthSurface,
};
constexpr int kMemoryKinds = 8;
const char* MemoryKindName(MemoryKind kind);

struct MemoryUse {
  int64_t objects = 0, cpuBytes = 0, glBytes = 0;
};

// The figures of one device: now and at their highest.
class MemoryAccount {
 public:
  void Add(MemoryKind kind, int64_t objects, int64_t cpuBytes, int64_t glBytes);
  const MemoryUse& now(MemoryKind kind) const { return now_[static_cast<int>(kind)]; }
  const MemoryUse& peak(MemoryKind kind) const { return peak_[static_cast<int>(kind)]; }
  // All kinds together, now and when the sum of CPU and GL bytes was highest.
  MemoryUse Total() const;
  const MemoryUse& PeakTotal() const { return peakTotal_; }
  // One short table through the program's log: per kind the highest figures, then the
  // device's highest total.
  void Report(int unit) const;

 private:
  std::array<MemoryUse, kMemoryKinds> now_{}, peak_{};
  MemoryUse peakTotal_;
};

// One resource's share of an account: set to what the resource holds now, taken back
// when it goes.
class MemoryCharge {
 public:
  MemoryCharge(MemoryAccount* account, MemoryKind kind) : account_(account), kind_(kind) {
    account_->Add(kind_, 1, 0, 0);
  }
  ~MemoryCharge() { account_->Add(kind_, -1, -cpu_, -gl_); }
  MemoryCharge(const MemoryCharge&) = delete;
  MemoryCharge& operator=(const MemoryCharge&) = delete;
  void SetCpu(int64_t bytes) { account_->Add(kind_, 0, bytes - cpu_, 0); cpu_ = bytes; }
  void SetGl(int64_t bytes) { account_->Add(kind_, 0, 0, bytes - gl_); gl_ = bytes; }
  void AddCpu(int64_t bytes) { SetCpu(cpu_ + bytes); }

 private:
  MemoryAccount* account_;
  MemoryKind kind_;
  int64_t cpu_ = 0, gl_ = 0;
};

}  // namespace sw::d3d9
