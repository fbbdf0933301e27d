// Makes the allocations of one band of scaled rows throw std::bad_alloc for a scope: those
// of the band that starts at output row `firstRow` (0: the top or only band), from its nth
// allocation on, counted across every scaling while it lasts. A picture scaled to
// 2048 x 1024 is scaled in two bands, the second from row 512.
#pragma once

#include <atomic>
#include <new>

#include "platform/d3dx9/image_convert.h"

namespace sw_test {

class FailingBandAllocations {
 public:
  FailingBandAllocations(UINT firstRow, unsigned nth) {
    firstRow_ = firstRow;
    nth_ = nth;
    count_ = 0;
    sw::image::SetBandAllocationHookForTesting(&Allocating);
  }
  ~FailingBandAllocations() { sw::image::SetBandAllocationHookForTesting(nullptr); }
  FailingBandAllocations(const FailingBandAllocations&) = delete;
  FailingBandAllocations& operator=(const FailingBandAllocations&) = delete;

  // Whether an allocation has been made to fail.
  static bool Failed() { return count_ >= nth_; }

 private:
  static void Allocating(UINT firstRow) {
    if (firstRow == firstRow_ && ++count_ >= nth_) throw std::bad_alloc();
  }
  static inline std::atomic<UINT> firstRow_{0};
  static inline std::atomic<unsigned> nth_{0}, count_{0};
};

}  // namespace sw_test
