// Makes the nth allocation through operator new of the calling thread throw
// std::bad_alloc, for a scope: memory running out at a chosen point. Allocations of other
// threads are never failed, so what a worker does cannot shift the count.
//
// This header replaces the global operator new and delete of the test executable that
// includes it: include it in one source file of that executable only. Outside a scope
// they allocate as usual.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

namespace sw_test {

class FailingAllocations {
 public:
  // nth counts from 1: the first allocation after this one is made.
  explicit FailingAllocations(unsigned nth) {
    failAt_ = nth;
    count_ = 0;
    failed_ = false;
  }
  ~FailingAllocations() { failAt_ = 0; }
  FailingAllocations(const FailingAllocations&) = delete;
  FailingAllocations& operator=(const FailingAllocations&) = delete;

  // Whether the nth allocation came (and failed) while the scope lasted.
  bool Failed() const { return failed_; }

  // Called by the replaced operator new: throws for the allocation chosen.
  static void Counting() {
    if (failAt_ == 0) return;
    if (++count_ == failAt_) {
      failed_ = true;
      throw std::bad_alloc();
    }
  }

 private:
  static inline thread_local unsigned failAt_ = 0;
  static inline thread_local unsigned count_ = 0;
  static inline thread_local bool failed_ = false;
};

}  // namespace sw_test

void* operator new(std::size_t size) {
  sw_test::FailingAllocations::Counting();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
// The forms that answer null are replaced too, so that every block goes back the way it came.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
