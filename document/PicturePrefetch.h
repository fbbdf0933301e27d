// The pictures a document holds in memory, decoded and converted ahead on worker threads
// while the loading thread makes their textures one after another in its own order.
// Only the device work stays on the loading thread; the textures, their order and
// everything else the load does are what they would be without it. A few pictures at a
// time are prepared ahead of the one being made, so that not every decoded picture is
// held at once.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/d3dx9/d3dx9tex.h"

class PicturePrefetch {
 public:
  struct Picture {
    const void* data = nullptr;
    std::uint32_t size = 0;
  };

  // Starts preparing the pictures in this order, at most `ahead` (at least 1) of them
  // ahead of the last one taken, on as many worker threads.
  PicturePrefetch(std::vector<Picture> pictures, std::size_t ahead);
  // Waits for the workers; what was not taken is dropped.
  ~PicturePrefetch();
  PicturePrefetch(const PicturePrefetch&) = delete;
  PicturePrefetch& operator=(const PicturePrefetch&) = delete;

  // The result of preparing the picture at data (waiting for it); false when data is
  // not one of the pictures or was taken already.
  bool Take(const void* data, std::uint32_t size, HRESULT* result, sw::d3dx::PreparedPicture* picture);

  // Workers for a load of n pictures on this machine.
  static std::size_t WorkersFor(std::size_t n);

 private:
  struct Slot {
    Picture picture;
    bool started = false;  // by a worker or by Take
    bool done = false;
    bool taken = false;
    HRESULT result = E_FAIL;
    sw::d3dx::PreparedPicture prepared;
  };
  void Work();

  std::vector<Slot> slots_;
  std::multimap<const void*, std::size_t> index_;
  std::size_t ahead_;
  std::size_t next_ = 0;      // no slot before this one is left for a worker
  std::size_t consumed_ = 0;  // slots before this one have been taken
  bool stopping_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::thread> workers_;
};
