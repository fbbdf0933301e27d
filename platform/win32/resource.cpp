/*
 * Answers the Win32 resource calls by looking first in an overlay folder of loose files and then
 * in the program's embedded resources; modules other than the program go to FindModuleResource. An
 * overlay file lives at <dir>/<type name>/<id>, with the type name from ResourceOverlayTypeName.
 * FindOverlay re-reads a file when its size or modification time changes and builds a
 * ResourceEntry around its bytes. HRSRC handles point to ResourceEntry, and LoadResource and
 * LockResource return the entry's bytes directly, so every overlay version is kept in memory for
 * the rest of the process.
 */
#include "platform/win32/resource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/win32/text.h"
#include "platform/seams.h"

namespace {

// Overlay files larger than this are ignored (the embedded resource answers).
constexpr off_t kMaxOverlaySize = off_t{1} << 30;

// Gives empty resources a non-null data pointer, so LoadResource does not return null for a
// resource that was found.
const BYTE kNoBytes[1] = {0};

// One version of an overlay file. Versions are kept for the process, since their bytes
// may still be in use after the file changed.
struct OverlayResource {
  std::u16string typeName;
  std::vector<BYTE> bytes;
  ResourceEntry entry{};
  off_t size = 0;
  struct timespec mtime {};
};

struct OverlayState {
  std::mutex mutex;
  std::map<std::string, OverlayResource*> current;         // by file path
  std::vector<std::unique_ptr<OverlayResource>> versions;  // every version ever read
};

OverlayState& Overlays() {
  // Never destroyed, so pointers into it stay valid until the process ends.
  static OverlayState* state = new OverlayState;
  return *state;
}

bool ReadOverlayFile(int fd, size_t size, std::vector<BYTE>* out) {
  out->resize(size);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = read(fd, out->data() + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    // An error, or an end of file before size bytes (the file shrank after fstat), fails the read,
    // and no new version is made.
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The overlay file for (type, id), read when it is new or changed since the last look.
const ResourceEntry* FindOverlay(LPCWSTR type, WORD id) {
  const auto dir = sw::seams::ResourceOverlayDir();
  if (!dir) return nullptr;
  const auto typeDir = ResourceOverlayTypeName(type);
  if (!typeDir) return nullptr;
  const std::string path = *dir + "/" + *typeDir + "/" + std::to_string(id);

  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  const ResourceEntry* result = nullptr;
  // Only regular files up to 1 GiB are used. Anything else returns null, and FindEntry falls back
  // to the embedded resource.
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxOverlaySize) {
    OverlayState& s = Overlays();
    std::lock_guard lock(s.mutex);
    OverlayResource*& slot = s.current[path];
    // Same size and nanosecond modification time as the last read, so the version already in
    // memory is reused without reading.
    if (slot && slot->size == st.st_size && slot->mtime.tv_sec == st.st_mtim.tv_sec &&
        slot->mtime.tv_nsec == st.st_mtim.tv_nsec) {
      result = &slot->entry;
    } else {
      auto r = std::make_unique<OverlayResource>();
      if (ReadOverlayFile(fd, static_cast<size_t>(st.st_size), &r->bytes)) {
        r->size = st.st_size;
        r->mtime = st.st_mtim;
        WORD typeId = 0;
        // Numeric types are recorded by id. A named type's name is copied into the version, so
        // entry.typeName points at memory the version owns.
        if (ResourceIntegerFromName(type, &typeId)) {
          r->entry.typeName = nullptr;
          r->entry.typeId = typeId;
        } else {
          r->typeName = type;
          r->entry.typeName = r->typeName.c_str();
        }
        r->entry.id = id;
        r->entry.data = r->bytes.empty() ? kNoBytes : r->bytes.data();
        r->entry.size = static_cast<DWORD>(r->bytes.size());
        slot = r.get();  // the previous version stays alive on purpose
        s.versions.push_back(std::move(r));
        result = &slot->entry;
      }
    }
  }
  close(fd);
  return result;
}

const ResourceEntry* FindEntry(HMODULE module, LPCWSTR type, WORD id) {
  if (!IsProgramModule(module)) return FindModuleResource(module, type, id);
  // For the program module an overlay file takes precedence over the embedded resource.
  if (const ResourceEntry* e = FindOverlay(type, id)) return e;
  return FindResourceEntry(CurrentProgramResources(), type, id);
}

const ResourceEntry* AsEntry(HRSRC h) { return reinterpret_cast<const ResourceEntry*>(h); }

}  // namespace

std::optional<std::string> ResourceOverlayTypeName(LPCWSTR type) {
  if (!type) return std::nullopt;
  WORD typeId = 0;
  if (ResourceIntegerFromName(type, &typeId)) {
    // Common numeric types get names and others get "#<n>", so type 24 is looked up in "#24".
    switch (typeId) {
      case 3: return "ICON";
      case 5: return "DIALOG";
      case 6: return "STRING";
      case 10: return "RCDATA";
      case 14: return "GROUP_ICON";
      default: return "#" + std::to_string(typeId);
    }
  }
  std::string name;
  for (LPCWSTR p = type; *p; ++p) {
    const char16_t c = *p;
    // Printable ASCII without path separators: the name is one directory level.
    if (c <= 0x20 || c >= 0x7F || c == u'/' || c == u'\\') return std::nullopt;
    // Names are upper-cased, so "png" is looked up in "PNG".
    name += static_cast<char>(c >= u'a' && c <= u'z' ? c - 32 : c);
  }
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  return name;
}

HRSRC FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType) {
  WORD id = 0;
  // Only integer resource names are looked up; a string name returns null.
  if (!lpName || !lpType || !ResourceIntegerFromName(lpName, &id)) return nullptr;
  return reinterpret_cast<HRSRC>(const_cast<ResourceEntry*>(FindEntry(hModule, lpType, id)));
}

DWORD SizeofResource(HMODULE, HRSRC hResInfo) { return hResInfo ? AsEntry(hResInfo)->size : 0; }

HGLOBAL LoadResource(HMODULE, HRSRC hResInfo) {
  if (!hResInfo) return nullptr;
  const BYTE* data = AsEntry(hResInfo)->data;
  return const_cast<BYTE*>(data ? data : kNoBytes);
}

// The handle is already the data pointer.
LPVOID LockResource(HGLOBAL hResData) { return hResData; }

int LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax) {
  if (!lpBuffer || cchBufferMax <= 0) return 0;
  // The buffer holds an empty string whenever a later step fails.
  lpBuffer[0] = 0;
  if (uID > 0xFFFF) return 0;
  const ResourceEntry* e = FindEntry(hInstance, RT_STRING, static_cast<WORD>(uID));
  if (!e || !e->data) return 0;
  // The bytes are read as UTF-8, and the count returned is in UTF-16 units.
  const std::u16string text = Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(e->data), e->size));
  size_t n = std::min(text.size(), static_cast<size_t>(cchBufferMax - 1));
  // Truncation never keeps half a surrogate pair. With cchBufferMax 4 and text "ab" plus a pair, n
  // drops from 3 to 2.
  if (n > 0 && n < text.size() && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
  std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), lpBuffer);
  lpBuffer[n] = 0;
  return static_cast<int>(n);
}
