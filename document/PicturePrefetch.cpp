#include "document/PicturePrefetch.h"

#include <algorithm>
#include <new>
#include <system_error>

#include "render/ResourceTextures.h"

namespace {

// Prepares a picture on a worker or on the taking thread alike. Preparing reports its own
// failures, running out of memory included; anything else it might throw fails that
// picture alone, as damaged data does, and never leaves a worker.
HRESULT Prepare(const PicturePrefetch::Picture& picture, sw::d3dx::PreparedPicture* prepared) {
  try {
    return PrepareTextureFromMemory(picture.size, picture.data, prepared);
  } catch (...) {
    return E_FAIL;
  }
}

}  // namespace

PicturePrefetch::PicturePrefetch(std::vector<Picture> pictures, std::size_t ahead)
    : ahead_(std::max<std::size_t>(ahead, 1)) {
  slots_.resize(pictures.size());
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    slots_[i].picture = pictures[i];
    index_.emplace(pictures[i].data, i);
  }
  const std::size_t workers = std::min(ahead_, slots_.size());
  // A thread that cannot start, or memory running out while one starts, means fewer
  // workers (or none: every picture is then prepared when it is taken). Those already
  // started stay, and the destructor joins them.
  try {
    workers_.reserve(workers);
    for (std::size_t i = 0; i < workers; ++i) workers_.emplace_back([this] { Work(); });
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
}

PicturePrefetch::~PicturePrefetch() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

std::size_t PicturePrefetch::WorkersFor(std::size_t n) {
  // Each picture prepared ahead is held whole (16 MiB for a 1920 x 1080 picture in a
  // 2048 x 2048 texture) until its texture is made: only a few at once.
  constexpr std::size_t kMostAhead = 3;
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  return std::min({n, cores, kMostAhead});
}

void PicturePrefetch::Work() {
  for (;;) {
    std::size_t i = 0;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] {
        while (next_ < slots_.size() && slots_[next_].started) ++next_;
        return stopping_ || next_ >= slots_.size() || next_ < consumed_ + ahead_;
      });
      if (stopping_ || next_ >= slots_.size()) return;
      i = next_++;
      slots_[i].started = true;
    }
    Slot& slot = slots_[i];
    sw::d3dx::PreparedPicture prepared;
    const HRESULT result = Prepare(slot.picture, &prepared);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      slot.result = result;
      slot.prepared = std::move(prepared);
      slot.done = true;
    }
    changed_.notify_all();
  }
}

bool PicturePrefetch::Take(const void* data, std::uint32_t size, HRESULT* result,
                           sw::d3dx::PreparedPicture* picture) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto [first, last] = index_.equal_range(data);
  Slot* slot = nullptr;
  for (auto it = first; it != last && !slot; ++it) {
    Slot& s = slots_[it->second];
    if (!s.taken && s.picture.size == size) slot = &s;
  }
  if (!slot) return false;
  slot->taken = true;
  if (!slot->started) {
    // No worker has started it (taken out of order, or no worker could be made):
    // prepared here.
    slot->started = true;
    lock.unlock();
    slot->result = Prepare(slot->picture, &slot->prepared);
    lock.lock();
    slot->done = true;
  }
  changed_.wait(lock, [slot] { return slot->done; });
  *result = slot->result;
  *picture = std::move(slot->prepared);
  slot->prepared = sw::d3dx::PreparedPicture{};
  while (consumed_ < slots_.size() && slots_[consumed_].taken) ++consumed_;
  lock.unlock();
  changed_.notify_all();
  return true;
}
