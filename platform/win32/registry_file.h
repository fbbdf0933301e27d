// Where the settings store lives and how it is read and changed on disk.
//
// The store is one file, $XDG_CONFIG_HOME/sceneweaver/settings.conf (XDG_CONFIG_HOME
// defaults to ~/.config); the folder is made with mode 0700, the file has mode 0600.
// Reading never locks: writers replace the file whole by rename, so a reader sees the
// old or the new file, never a mix. Changes run under an exclusive flock on a lock file
// beside it: re-read, change, write a temporary file, fsync, rename over, fsync the
// folder. A damaged file (not UTF-8 text of our form, larger than 1 MiB, not a regular
// file, unreadable) reads as empty; before the first change is written it is renamed to
// "settings.conf.corrupt.<n>" and kept.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "platform/win32/registry_store.h"

namespace registry_store {

inline constexpr char kFileName[] = "settings.conf";

// The store's folder, or nullopt when no home can be found.
std::optional<std::string> StoreDirectory();

enum class FileState { kMissing, kGood, kDamaged };

struct Loaded {
  Store store;
  FileState state = FileState::kMissing;
};

// Reads the store (an empty one when the file is missing or damaged).
Loaded LoadStore();

// Runs change on the current store under the lock. change returns a Win32 error code
// and sets *write when the store must be saved. Returns change's code, or the code of
// the failure to lock, set aside or save (then the file on disk is as it was).
long UpdateStore(const std::function<long(Store& store, bool* write)>& change);

// Why a change of the store failed: the store file's path and the system's reason.
struct StoreFailure {
  std::string path;
  std::string reason;
};
// The failure of the latest change on this thread that failed to lock, set aside or save
// since ClearStoreFailure; nothing when none failed.
std::optional<StoreFailure> LastStoreFailure();
void ClearStoreFailure();

// Replaces the write(2) used to save the store (tests inject failures); null restores it.
using WriteFunction = ssize_t (*)(int fd, const void* data, std::size_t size);
void SetStoreWriteForTesting(WriteFunction write);

}  // namespace registry_store
