/*
 * Moves embedded music bytes into files in a per-user private directory so the music graph can
 * open them by path. ExtractAudioToTemp derives the file name from the stored path, opens the
 * directory by descriptor after OpenPrivateDirectory checks each level, and writes the bytes
 * through a temporary file renamed into place unless an identical file is already there. Only
 * after that does the item take the new path and drop its bytes. Work inside the directory uses
 * calls relative to the opened descriptor, and UniqueFd closes the descriptors it holds when it
 * goes out of scope.
 */
#include "sound/ExtractAudioToTemp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "platform/win32/file.h"
#include "platform/win32/text.h"
#include "platform/log.h"

namespace {

// The byte limit for the name taken from the stored path, before the "<index>-" prefix is added.
constexpr std::size_t kMaxNameBytes = 200;

// Owns one descriptor, with -1 meaning none. It cannot be copied, so each descriptor is closed at
// most once.
class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Hands the descriptor to the caller, who must close it from then on.
  int Release() { return std::exchange(fd_, -1); }
  // Closes, reporting whether the close succeeded.
  bool Close() {
    // fd_ is cleared before closing, so the destructor never closes it again, even when close
    // fails.
    int fd = fd_;
    fd_ = -1;
    return fd < 0 || close(fd) == 0;
  }

 private:
  int fd_;
};

// Covers the C0 controls below 0x20, DEL, and the C1 controls up to 0x9F.
bool IsControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

std::string Absolute(const char* value) {
  // A relative or unset variable gives an empty string and is treated as not set.
  return value && value[0] == '/' ? std::string(value) : std::string();
}

void Report(const std::string& what, const std::string& name, int error) {
  sw::Log(sw::LogLevel::kWarning, "music \"%s\" not extracted: %s: %s", name.c_str(),
               what.c_str(), std::strerror(error));
}

// Opens the base directory; a missing cache home is created.
int OpenBase(const std::string& base, bool create) {
  // Only the cache home is created, and only its last component; a missing parent makes mkdir
  // fail, and -1 is returned.
  int fd = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT && create && mkdir(base.c_str(), 0700) == 0)
    fd = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return fd;
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The base directory of the private one; cache is set when it is the cache home. A runtime
// directory that is named but does not exist (a session without one) gives way to the cache.
std::string BaseDirectory(bool& cache) {
  const std::string runtime = Absolute(std::getenv("XDG_RUNTIME_DIR"));
  // Example: with XDG_RUNTIME_DIR and XDG_CACHE_HOME unset and HOME=/h, cache is true and the base
  // is "/h/.cache".
  cache = runtime.empty() || !IsDirectory(runtime);
  if (!cache) return runtime;
  const std::string cacheHome = Absolute(std::getenv("XDG_CACHE_HOME"));
  if (!cacheHome.empty()) return cacheHome;
  const std::string home = Absolute(std::getenv("HOME"));
  return home.empty() ? std::string() : home + "/.cache";
}

// The private directory, opened; -1 with errno set when it is missing or not private.
int OpenMusicDirectory() {
  bool cache = false;
  const std::string base = BaseDirectory(cache);
  if (base.empty()) {
    errno = ENOENT;
    return -1;
  }
  UniqueFd baseFd(OpenBase(base, cache));
  if (!baseFd) return -1;
  // Both the application directory and the music directory must belong to the effective user and
  // have no group or other bits.
  UniqueFd app(OpenPrivateDirectory(baseFd.get(), "sceneweaver", geteuid()));
  if (!app) return -1;
  // The parent descriptor closes on return; the returned descriptor stays valid on its own.
  return OpenPrivateDirectory(app.get(), "music", geteuid());
}

bool WriteAll(int fd, const std::uint8_t* bytes, std::size_t size) {
  // Short writes are continued and EINTR retried. A zero-byte write counts as EIO, so the loop
  // cannot spin forever.
  while (size > 0) {
    ssize_t n = write(fd, bytes, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = EIO;
      return false;
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// True when name in dir is a regular file holding exactly bytes.
bool HoldsSameBytes(int dir, const std::string& name, const std::vector<std::uint8_t>& bytes) {
  // O_NOFOLLOW makes a link in the name's place fail, and O_NONBLOCK keeps a FIFO from blocking
  // the open; both cases count as different.
  UniqueFd fd(openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat st {};
  // A size mismatch is decided here without reading.
  if (!fd || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::uint64_t>(st.st_size) != bytes.size())
    return false;
  std::vector<std::uint8_t> buffer(64 * 1024);
  std::size_t offset = 0;
  while (offset < bytes.size()) {
    ssize_t n = read(fd.get(), buffer.data(), std::min(buffer.size(), bytes.size() - offset));
    if (n < 0 && errno == EINTR) continue;
    // A read that ends before the expected size, because the file shrank, counts as different.
    if (n <= 0 || std::memcmp(buffer.data(), bytes.data() + offset, static_cast<std::size_t>(n)) != 0)
      return false;
    offset += static_cast<std::size_t>(n);
  }
  return true;
}

// A new file with a unique temporary name in dir; -1 when none could be made.
int CreateTemporary(int dir, const std::string& finalName, std::string& tempName) {
  std::random_device random;
  for (int attempt = 0; attempt < 16; ++attempt) {
    char suffix[16];
    // Example: for "3-song.wav" the temporary name looks like ".3-song.wav.1a2b3c4d". The leading
    // dot hides it from plain listings.
    std::snprintf(suffix, sizeof suffix, ".%08x", static_cast<unsigned>(random()));
    tempName = "." + finalName + suffix;
    // O_EXCL means an existing name is never reused or followed. Any error other than EEXIST ends
    // the 16 attempts at once.
    int fd = openat(dir, tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Writes bytes to name in dir through a temporary file renamed into place, so that a
// reader of the old file keeps it whole and nobody ever sees a partial file.
bool WriteInPlace(int dir, const std::string& name, const std::vector<std::uint8_t>& bytes) {
  std::string tempName;
  UniqueFd fd(CreateTemporary(dir, name, tempName));
  if (!fd) {
    Report("cannot create a temporary file", name, errno);
    return false;
  }
  const char* step = nullptr;
  // The steps run in order, and the first failure names the step; errno is saved before cleanup
  // can change it.
  if (!WriteAll(fd.get(), bytes.data(), bytes.size())) step = "write failed";
  else if (fsync(fd.get()) != 0) step = "fsync failed";
  else if (!fd.Close()) step = "close failed";
  else if (renameat(dir, tempName.c_str(), dir, name.c_str()) != 0) step = "rename failed";
  if (step) {
    int error = errno;
    // When the earlier Close already succeeded, this one does nothing. The temporary file is
    // removed in every failing case, including a failed rename.
    fd.Close();
    unlinkat(dir, tempName.c_str(), 0);
    Report(step, name, error);
    return false;
  }
  // Syncing the directory persists the rename; its result is not checked.
  fsync(dir);
  return true;
}

}  // namespace

int OpenPrivateDirectory(int parentFd, const char* name, uid_t owner) {
  // An existing entry is accepted here. The O_NOFOLLOW open then rejects a link, and fstat checks
  // the very object that is returned.
  if (mkdirat(parentFd, name, 0700) != 0 && errno != EEXIST) return -1;
  UniqueFd fd(openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) return -1;
  struct stat st {};
  if (fstat(fd.get(), &st) != 0) return -1;
  // Example: mode 0750 leaves 050 after masking with 077, so the call fails with EPERM.
  if (!S_ISDIR(st.st_mode) || st.st_uid != owner || (st.st_mode & 077) != 0) {
    errno = EPERM;
    return -1;
  }
  return fd.Release();
}

std::string MusicTempDirectoryPath() {
  bool cache = false;
  const std::string base = BaseDirectory(cache);
  return base.empty() ? std::string() : base + "/sceneweaver/music";
}

std::string MusicTempFileName(const std::u16string& storedPath, std::size_t index) {
  const std::size_t slash = storedPath.find_last_of(u"\\/");
  // Example: "C:\\Music\\song.wav" gives "song.wav".
  std::u16string last = slash == std::u16string::npos ? storedPath : storedPath.substr(slash + 1);
  std::u16string kept;
  for (char16_t c : last)
    if (!IsControl(c)) kept += c;
  std::string name = Utf16ToUtf8(kept);
  if (name.size() > kMaxNameBytes) {
    std::size_t cut = kMaxNameBytes;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  const std::string number = std::to_string(index);
  // Example: index 3 with stored path "dir/" leaves an empty name and gives "3-track3".
  if (name.empty() || name == "." || name == "..") name = "track" + number;
  return number + "-" + name;
}

void ExtractAudioToTemp(DS_AudioFile& file, std::size_t index) {
  DocBlob& blob = file.data;
  if (!blob.HasData()) return;
  if (PathFileExistsW(blob.name.c_str())) {
    // Swapping with an empty vector frees the memory, which clear alone would keep.
    std::vector<std::uint8_t>().swap(blob.data);
    return;
  }
  const std::string name = MusicTempFileName(blob.name, index);
  // The path is built from the environment again and must match the descriptor opened just after
  // it.
  const std::string directory = MusicTempDirectoryPath();
  UniqueFd dir(OpenMusicDirectory());
  if (!dir) {
    Report("no private music directory", name, errno);
    return;
  }
  const std::string target = directory + "/" + name;
  const std::u16string path = Utf8ToUtf16(target);
  // A path that does not survive the round trip is refused, because the item would otherwise name
  // a different file.
  if (Utf16ToUtf8(path) != target) {
    Report("the directory's path is not UTF-8 text", name, EINVAL);
    return;
  }
  // A different or missing file is written. WriteInPlace reports its own failure, and the item
  // keeps its bytes and old path.
  if (!HoldsSameBytes(dir.get(), name, blob.data) && !WriteInPlace(dir.get(), name, blob.data))
    return;
  blob.name = path;
  std::vector<std::uint8_t>().swap(blob.data);
}

void ExtractAudioToTemp(AudioFileList& list) {
  // Null entries are skipped but still use up a number, so each name stays tied to its list
  // position.
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i]) ExtractAudioToTemp(*list[i], i + 1);
}
