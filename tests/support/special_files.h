// Paths that name something other than a regular file (a FIFO without a writer, a
// directory, a character device), for loaders that must refuse them at once, and a way to
// run such a load that never hangs the test.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "tests/support/patience.h"
#include "tests/support/temp_dir.h"

namespace sw_test {

class SpecialFiles {
 public:
  SpecialFiles() {
    fifo_ = (dir_.path() / "waiting.fifo").string();
    mkfifo(fifo_.c_str(), 0600);
    std::filesystem::create_directories(dir_.path() / "folder.png");
  }
  struct Entry {
    const char* what;
    std::string path;
  };
  std::vector<Entry> All() const {
    return {{"a FIFO without a writer", fifo_},
            {"a directory", (dir_.path() / "folder.png").string()},
            {"a character device", "/dev/zero"}};
  }

  // Runs load; true when it finished within what is left of the test's patience.
  // Otherwise a writer opens the FIFO and closes it again, so that a load blocked on it
  // ends, and the answer is false.
  bool FinishesWithoutWaiting(const std::function<void()>& load) const {
    auto done = std::async(std::launch::async, load);
    if (done.wait_for(std::chrono::duration<double>(PatienceLeft())) == std::future_status::ready) return true;
    const int fd = open(fifo_.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) close(fd);
    done.wait();
    return false;
  }

 private:
  TempDir dir_;
  std::string fifo_;
};

}  // namespace sw_test
