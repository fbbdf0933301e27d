// Watches the file SDL's disk audio driver writes (float stereo frames) for a frame of a
// given value. The file keeps growing while the device runs, so each look reads only what
// was added since the last one, and the driver is left at its own pace (one buffer's
// duration per write) so a slow machine does not fill the disk while a test waits.
#pragma once

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "tests/support/patience.h"

namespace sw_test {

class DiskAudioWatch {
 public:
  explicit DiskAudioWatch(std::filesystem::path file) : file_(std::move(file)) {}

  // Waits for a frame (value, value) within tolerance to reach the file.
  bool WaitForFrame(float value, float tolerance) {
    return WaitUntil([&] { return Scan(value, tolerance); });
  }

 private:
  bool Scan(float value, float tolerance) {
    std::ifstream in(file_, std::ios::binary);
    if (!in) return false;
    in.seekg(static_cast<std::streamoff>(offset_));
    std::vector<char> bytes(1 << 16);
    while (in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())) || in.gcount() > 0) {
      const std::size_t got = static_cast<std::size_t>(in.gcount()) / 8 * 8;
      for (std::size_t at = 0; at < got; at += 8) {
        float lr[2];
        std::memcpy(lr, bytes.data() + at, 8);
        if (std::abs(lr[0] - value) < tolerance && std::abs(lr[1] - value) < tolerance) return true;
      }
      offset_ += got;
      if (got == 0) break;
      in.seekg(static_cast<std::streamoff>(offset_));
    }
    return false;
  }

  std::filesystem::path file_;
  std::size_t offset_ = 0;
};

}  // namespace sw_test
