// File status and existence for paths given as UTF-16 text. A Windows-style path (one
// with a drive letter, a backslash or a UNC prefix) never names a Linux file.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <vector>

#include "platform/win32/wintypes.h"

// The status record with 64-bit times and a 32-bit size. glibc spells st_mtime and its
// siblings as macros over a timespec member; the record follows that spelling so that
// `st.st_mtime` reads the seconds either way.
struct _stat64i32 {
  std::uint32_t st_dev;
  std::uint64_t st_ino;
  std::uint32_t st_mode;
  std::int16_t st_nlink;
  std::int16_t st_uid;
  std::int16_t st_gid;
  std::uint32_t st_rdev;
  std::int32_t st_size;
#ifdef st_mtime
  struct timespec st_atim;
  struct timespec st_mtim;
  struct timespec st_ctim;
#else
  std::int64_t st_atime;
  std::int64_t st_mtime;
  std::int64_t st_ctime;
#endif
};

// True when path names a Linux file: not empty, no backslash, no drive letter.
bool IsPosixPath(LPCWSTR path);

// 0 and the status of the file; on failure -1 and a zeroed record (modification time 0).
int _wstat64i32(LPCWSTR path, struct _stat64i32* buffer);

// TRUE for a readable regular file at an absolute POSIX path.
BOOL PathFileExistsW(LPCWSTR pszPath);

// Reading a whole file named by a document or a scene: only a regular file at a POSIX
// path is read. The file is opened without blocking, so a FIFO or a device named instead
// is refused at once rather than waited on.
enum class RegularFileRead { kRead, kNotFound, kTooLarge };
RegularFileRead ReadRegularFile(LPCWSTR path, std::size_t maxBytes, std::vector<char>* bytes);
