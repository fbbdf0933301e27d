// The undo history of one value: older states, newest first, with a cursor at the entry
// that the next StepOlder exchanges with the current value.
#pragma once

#include <cstddef>
#include <deque>
#include <utility>

template <class T>
class UndoHistory {
 public:
  static constexpr std::size_t kMaxEntries = 20;

  // Checkpoint: drops the entries undone and not redone, records current as the newest
  // entry, drops the oldest beyond the limit and puts the cursor on the newest entry.
  void Push(const T& current) {
    if (!entries_.empty()) entries_.erase(entries_.begin(), entries_.begin() + cursor_);
    entries_.push_front(current);
    if (entries_.size() > kMaxEntries) entries_.pop_back();
    cursor_ = 0;
  }

  // Undo: exchanges current with the entry at the cursor and moves the cursor one entry
  // older. Returns false (and changes nothing) when there is no such entry.
  bool StepOlder(T& current) {
    if (entries_.empty() || cursor_ >= entries_.size()) return false;
    using std::swap;
    swap(current, entries_[cursor_]);
    ++cursor_;
    return true;
  }

  // Redo: moves the cursor one entry newer and exchanges current with the entry there.
  // Returns false (and changes nothing) when the cursor is already at the newest entry.
  bool StepNewer(T& current) {
    if (entries_.empty() || cursor_ == 0) return false;
    --cursor_;
    using std::swap;
    swap(current, entries_[cursor_]);
    return true;
  }

  const std::deque<T>& Entries() const { return entries_; }
  // Index of the cursor's entry; equal to the entry count when the cursor is at the end.
  std::size_t Cursor() const { return cursor_; }

 private:
  std::deque<T> entries_;
  std::size_t cursor_ = 0;  // == entries_.size(): the end
};
