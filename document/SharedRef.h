// A counted reference through which slides, audio files, 2D lights and render objects are
// shared: a heap block {object, count}. The last reference to go deletes the object.
#pragma once

#include <utility>

template <class T>
class SharedRef {
 public:
  SharedRef() = default;
  // A new block holding object (which may be null) with count 1.
  explicit SharedRef(T* object) : block_(new Block{object, 1}) {}
  SharedRef(const SharedRef& other) : block_(other.block_) {
    if (block_) ++block_->count;
  }
  SharedRef(SharedRef&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  SharedRef& operator=(const SharedRef& other) {
    if (block_ != other.block_) {
      SharedRef copy(other);
      std::swap(block_, copy.block_);
    }
    return *this;
  }
  SharedRef& operator=(SharedRef&& other) noexcept {
    if (this != &other) {
      Release();
      block_ = std::exchange(other.block_, nullptr);
    }
    return *this;
  }
  ~SharedRef() { Release(); }

  // Drops this reference (it becomes null); when no other remains the object is deleted.
  void Release() {
    Block* block = std::exchange(block_, nullptr);
    if (!block) return;
    if (--block->count < 1) Destroy(block);
  }

  T* get() const { return block_ ? block_->object : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool IsNull() const { return block_ == nullptr; }
  int count() const { return block_ ? block_->count : 0; }

 private:
  struct Block {
    T* object;
    int count;
  };
  // Out of line, so that the compiler does not take other references to a block that is
  // still shared for uses after its deletion.
  [[gnu::noinline]] static void Destroy(Block* block) {
    delete block->object;
    delete block;
  }

  Block* block_ = nullptr;
};
