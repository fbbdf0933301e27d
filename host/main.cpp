// Entry point of the screen saver.
#include <malloc.h>

#include "host/CMoireScreensaver.h"

namespace {

// Blocks of this size and more get mappings of their own, given back when freed. Left
// to itself the allocator raises that bound to the largest block freed so far (up to
// 32 MiB): once the pictures decoded while loading are let go, later picture-size and
// screen-size blocks would come from the heap, whose freed space a long run fragments
// and never gives back, and blocks freed on the loading workers' arenas would stay
// resident too. A fixed bound keeps the resident size of a run that allocates no such
// block at a steady level.
constexpr int kOwnMappingBytes = 1 << 20;

}  // namespace

int main(int argc, char** argv) {
  mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
  SetCommandLineArgs(argc, argv);
  return WinMain(nullptr, nullptr, nullptr, 1);
}
