/*
 * Finds the store's folder, reads the store file without locking, and changes it under an
 * exclusive flock on a lock file beside it. UpdateStore makes the folder, takes the lock and
 * re-reads through Load. It then runs the caller's change, and only when the change asks for a
 * write does it serialize, set a damaged file aside and save by temporary file and rename.
 * Failures of these steps are kept per thread in t_failure through Failed; LastStoreFailure
 * reports that failure and ClearStoreFailure resets it. g_write lets WriteAll use a replaced write
 * function for the whole process.
 */
#include "platform/win32/registry_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/win32/registry.h"
#include "platform/log.h"

namespace registry_store {

namespace {

// Shared by all threads. When it is null, WriteAll uses ::write.
std::atomic<WriteFunction> g_write{nullptr};

// Per thread, so one thread's failure never shows in another thread's LastStoreFailure. Only
// Failed sets it, so a later change that succeeds leaves an older failure in place.
thread_local std::optional<StoreFailure> t_failure;

// Notes why a change of the store file at path failed; gives the change's error code.
long Failed(const std::string& path, long error, const std::string& reason) {
  t_failure = StoreFailure{path, reason};
  return error;
}

// Closes a descriptor when leaving scope.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// Maps errno from file steps onto the Win32 codes the registry calls return. Anything not listed,
// such as EIO, becomes ERROR_WRITE_FAULT.
long ErrorFromErrno(int e) {
  switch (e) {
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_WRITE_FAULT;
  }
}

std::optional<std::string> HomeDirectory() {
  // HOME is used only when it is absolute. Otherwise the password entry for the real user id is
  // looked up, with a 16 KiB buffer for its strings.
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') return std::string(home);
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
      found->pw_dir[0] == '/')
    return std::string(found->pw_dir);
  return std::nullopt;
}

// Makes dir and its missing parents (new folders get mode 0700).
bool MakeDirectories(const std::string& dir) {
  // Calls mkdir on each prefix that ends at a slash, and then on the whole path. For "/a/b" it
  // tries "/a" and then "/a/b"; starting at 1 skips the root. EEXIST is accepted, so an existing
  // non-folder at the full path is caught only by the final stat.
  for (std::size_t pos = 1; pos <= dir.size(); ++pos) {
    if (pos != dir.size() && dir[pos] != '/') continue;
    const std::string part = dir.substr(0, pos);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st {};
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Reads the store file in dir.
Loaded Load(const std::string& dir) {
  Loaded result;
  const std::string path = dir + "/" + kFileName;
  // O_NOFOLLOW makes a symlink fail the open, and since errno is then not ENOENT it counts as
  // damaged. O_NONBLOCK keeps a FIFO from blocking the open, and S_ISREG then rejects it.
  Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) {
    result.state = errno == ENOENT ? FileState::kMissing : FileState::kDamaged;
    return result;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > static_cast<off_t>(kMaxFileBytes)) {
    result.state = FileState::kDamaged;
    return result;
  }
  std::string text;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result.state = FileState::kDamaged;
      return result;
    }
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
    // Checked again while reading, because the file can grow after fstat.
    if (text.size() > kMaxFileBytes) {
      result.state = FileState::kDamaged;
      return result;
    }
  }
  if (auto store = Parse(text)) {
    result.store = std::move(*store);
    result.state = FileState::kGood;
  } else {
    result.state = FileState::kDamaged;
  }
  return result;
}

// Renames the damaged file to the first free "<name>.corrupt.<n>".
long SetAside(int dirFd) {
  // RENAME_NOREPLACE never overwrites a copy kept earlier. EEXIST moves on to the next n, so with
  // .corrupt.1 and .corrupt.2 present the file becomes .corrupt.3.
  for (int n = 1; n < 100000; ++n) {
    const std::string aside = std::string(kFileName) + ".corrupt." + std::to_string(n);
    if (::renameat2(dirFd, kFileName, dirFd, aside.c_str(), RENAME_NOREPLACE) == 0) {
      sw::Log(sw::LogLevel::kWarning, "the settings file was damaged; it was kept as %s", aside.c_str());
      return ERROR_SUCCESS;
    }
    if (errno == ENOENT) return ERROR_SUCCESS;  // gone meanwhile: nothing to keep
    if (errno != EEXIST) return ErrorFromErrno(errno);
  }
  return ERROR_WRITE_FAULT;
}

bool WriteAll(int fd, const std::string& text) {
  WriteFunction write = g_write.load();
  // Read once per call, so one save uses the same function for all its writes.
  if (!write) write = ::write;
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns zero would otherwise loop forever. It becomes EIO so that Save has an
      // errno to report.
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Writes text as the new store file: temporary file, fsync, rename, fsync the folder.
// On failure errno tells why.
long Save(int dirFd, const std::string& text) {
  static std::atomic<unsigned> counter{0};
  // The pid and the counter make the name unique per process and per call, and O_EXCL refuses any
  // leftover file of that name, so two saves never share a temporary file.
  const std::string temp = std::string(kFileName) + ".tmp." + std::to_string(::getpid()) + "." +
                           std::to_string(counter.fetch_add(1));
  Fd fd(::openat(dirFd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (fd.get() < 0) return ErrorFromErrno(errno);
  int failure = 0;  // errno of the first step that failed
  if (!WriteAll(fd.get(), text) || ::fsync(fd.get()) != 0) failure = errno;
  // release() gives the descriptor to this close, so a close error is caught and reported instead
  // of being dropped by the Fd destructor.
  if (::close(fd.release()) != 0 && failure == 0) failure = errno;
  // The rename happens only after the data was written and synced, so the live file is replaced by
  // complete contents or not at all.
  if (failure == 0 && ::renameat(dirFd, temp.c_str(), dirFd, kFileName) != 0) failure = errno;
  if (failure != 0) {
    ::unlinkat(dirFd, temp.c_str(), 0);
    // unlinkat may change errno. Restoring it lets UpdateStore's strerror describe the first step
    // that failed.
    errno = failure;  // the caller reports it
    return ErrorFromErrno(failure);
  }
  ::fsync(dirFd);
  return ERROR_SUCCESS;
}

}  // namespace

std::optional<std::string> StoreDirectory() {
  std::string base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
    base = xdg;
  } else if (auto home = HomeDirectory()) {
    base = *home + "/.config";
  } else {
    return std::nullopt;
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/sceneweaver";
}

Loaded LoadStore() {
  auto dir = StoreDirectory();
  // With no folder the result is an empty Loaded whose state is kMissing.
  if (!dir) return {};
  return Load(*dir);
}

long UpdateStore(const std::function<long(Store& store, bool* write)>& change) {
  auto dir = StoreDirectory();
  if (!dir) return Failed(kFileName, ERROR_ACCESS_DENIED, "no home folder was found");
  const std::string path = *dir + "/" + kFileName;
  const auto failedWithErrno = [&path] {
    const int e = errno;
    return Failed(path, ErrorFromErrno(e), std::strerror(e));
  };
  if (!MakeDirectories(*dir)) return failedWithErrno();
  Fd dirFd(::open(dir->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dirFd.get() < 0) return failedWithErrno();
  const std::string lockName = std::string(kFileName) + ".lock";
  Fd lock(::openat(dirFd.get(), lockName.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (lock.get() < 0) return failedWithErrno();
  // Waits until any other writer, in this or another process, releases its lock. A signal
  // interruption retries.
  while (::flock(lock.get(), LOCK_EX) != 0) {
    if (errno != EINTR) return failedWithErrno();
  }

  // Re-read under the lock so the change starts from the latest saved contents, not from an
  // earlier LoadStore.
  Loaded loaded = Load(*dir);
  bool write = false;
  const long result = change(loaded.store, &write);
  // Returning here leaves the file untouched, including a damaged file, which is then not set
  // aside.
  if (result != ERROR_SUCCESS || !write) return result;
  const std::string text = Serialize(loaded.store);
  // Checked before setting the damaged file aside, so a refused change leaves the disk exactly as
  // it was.
  if (text.size() > kMaxFileBytes) return Failed(path, ERROR_NOT_ENOUGH_MEMORY, "the settings would exceed 1 MiB");
  if (loaded.state == FileState::kDamaged) {
    if (long error = SetAside(dirFd.get()); error != ERROR_SUCCESS) return Failed(path, error, std::strerror(errno));
  }
  if (long error = Save(dirFd.get(), text); error != ERROR_SUCCESS) return Failed(path, error, std::strerror(errno));
  return ERROR_SUCCESS;
}  // the lock is released when its descriptor closes

std::optional<StoreFailure> LastStoreFailure() { return t_failure; }

void ClearStoreFailure() { t_failure.reset(); }

void SetStoreWriteForTesting(WriteFunction write) { g_write.store(write); }

}  // namespace registry_store
