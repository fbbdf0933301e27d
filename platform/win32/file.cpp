/*
 * Answers file status and existence queries for UTF-16 paths by converting them to UTF-8 and
 * calling POSIX stat, access, open and read. IsPosixPath guards every entry point, so a path with
 * a backslash or a drive letter fails before the file system is touched.
 */
#include "platform/win32/file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <cstring>
#include <limits>
#include <string>

#include "platform/win32/text.h"

bool IsPosixPath(LPCWSTR path) {
  if (!path || !path[0]) return false;
  for (LPCWSTR p = path; *p; ++p)
    if (*p == u'\\') return false;
  const char16_t c = path[0];
  const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
  // Only a letter followed by ':' at the very start counts as a drive; relative POSIX paths pass
  // this test.
  return !(letter && path[1] == u':');
}

int _wstat64i32(LPCWSTR path, struct _stat64i32* buffer) {
  if (!buffer) return -1;
  // Zeroed before any check, so each failure path leaves a record whose times are 0.
  std::memset(buffer, 0, sizeof *buffer);
  if (!IsPosixPath(path)) return -1;
  const std::string utf8 = Utf16ToUtf8(path);
  struct stat st {};
  if (stat(utf8.c_str(), &st) != 0) return -1;
  buffer->st_dev = static_cast<std::uint32_t>(st.st_dev);
  buffer->st_ino = st.st_ino;
  buffer->st_mode = st.st_mode;
  buffer->st_nlink = static_cast<std::int16_t>(st.st_nlink);
  buffer->st_uid = static_cast<std::int16_t>(st.st_uid);
  buffer->st_gid = static_cast<std::int16_t>(st.st_gid);
  buffer->st_rdev = static_cast<std::uint32_t>(st.st_rdev);
  // The record's size is 32-bit; larger files report the largest value it holds.
  buffer->st_size = st.st_size > std::numeric_limits<std::int32_t>::max()
                        ? std::numeric_limits<std::int32_t>::max()
                        : static_cast<std::int32_t>(st.st_size);
#ifdef st_mtime
  buffer->st_atim = st.st_atim;
  buffer->st_mtim = st.st_mtim;
  buffer->st_ctim = st.st_ctim;
#else
  buffer->st_atime = st.st_atime;
  buffer->st_mtime = st.st_mtime;
  buffer->st_ctime = st.st_ctime;
#endif
  return 0;
}

BOOL PathFileExistsW(LPCWSTR pszPath) {
  // Unlike the other entry points, this one also requires an absolute path.
  if (!IsPosixPath(pszPath) || pszPath[0] != u'/') return FALSE;
  const std::string utf8 = Utf16ToUtf8(pszPath);
  struct stat st {};
  if (stat(utf8.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return FALSE;
  return access(utf8.c_str(), R_OK) == 0 ? TRUE : FALSE;
}

RegularFileRead ReadRegularFile(LPCWSTR path, std::size_t maxBytes, std::vector<char>* bytes) {
  bytes->clear();
  if (!IsPosixPath(path)) return RegularFileRead::kNotFound;
  // O_NONBLOCK keeps a FIFO that has no writer from blocking the open. The type check below uses
  // fstat on this descriptor, so it applies to the file actually opened.
  const int fd = open(Utf16ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return RegularFileRead::kNotFound;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return RegularFileRead::kNotFound;
  }
  // A file of exactly maxBytes is still read.
  if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
    close(fd);
    return RegularFileRead::kTooLarge;
  }
  bytes->resize(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  while (got < bytes->size()) {
    const ssize_t n = read(fd, bytes->data() + got, bytes->size() - got);
    if (n < 0 && errno == EINTR) continue;
    // A read of zero means end of file, and any other error also stops the loop. A file shorter
    // than its stat size then fails below as kNotFound, with the bytes cleared.
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fd);
  if (got != bytes->size()) {
    bytes->clear();
    return RegularFileRead::kNotFound;
  }
  return RegularFileRead::kRead;
}
