/*
 * Resolves module names to data-only resource archives and keeps each loaded archive for the life
 * of the process. A name becomes a lower-case stem, and the stem is looked up first in a cache,
 * then in each search directory in turn, exact file name first, then a case-insensitive directory
 * scan. Each archive is read whole into memory and parsed, and its entries point straight into
 * those bytes. Handles are raw Module pointers, checked against the set of every module ever
 * loaded before use, while the program itself is named by null or by the address of a private tag.
 * All shared state sits behind one mutex.
 */
#include "platform/win32/module.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "platform/win32/module_archive.h"
#include "platform/win32/text.h"
#include "sceneweaver_paths.h"
#include "platform/log.h"
#include "platform/seams.h"

namespace {

// Archives larger than this are not read (the format allows 4 GiB).
constexpr off_t kMaxArchiveSize = off_t{1} << 30;

// entries point into bytes, which is never resized after loading, so the entry data pointers stay
// valid while the module lives. typeNames is a deque because appending to it keeps the addresses
// of existing elements, so the c_str pointers stored in entries do not move.
struct Module {
  std::string path;
  std::vector<BYTE> bytes;
  std::deque<std::u16string> typeNames;  // stable storage for the entries' type names
  std::vector<ResourceEntry> entries;
};

// The program's handle: an address that no module can have.
char g_programTag;

// all keeps modules that byStem may forget (ForgetLoadedModules), so a handle stays usable after
// the cache is cleared.
struct ModuleState {
  std::mutex mutex;
  std::map<std::string, Module*> byStem;  // loaded modules by archive stem
  std::set<const Module*> all;           // every module ever loaded (kept alive)
  std::set<std::string> warned;          // said already: damages (path and reason), missing stems
};

ModuleState& State() {
  // Never deleted, so it is not destroyed at exit and modules reached through it outlive every
  // static destructor.
  static ModuleState* state = new ModuleState;  // lives for the process, like the modules
  return *state;
}

// Folds ASCII letters only; bytes of multi-byte UTF-8 characters pass unchanged.
char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

std::string LowerAscii(std::string s) {
  for (char& c : s) c = FoldAscii(c);
  return s;
}

std::string ExecutablePath() {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf);
  // readlink does not add a NUL, and a result that fills the whole buffer may be cut short, so
  // both cases give an empty path.
  if (n <= 0 || static_cast<size_t>(n) >= sizeof buf) return {};
  return std::string(buf, static_cast<size_t>(n));
}

// Reads a whole regular file of at most kMaxArchiveSize bytes.
bool ReadWholeFile(const std::string& path, std::vector<BYTE>* out, std::string* error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = "cannot open";
    return false;
  }
  struct stat st {};
  // The size is taken from the opened descriptor itself; directories, devices and files over the
  // limit are refused.
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxArchiveSize;
  if (!ok) *error = "not a readable regular file of at most 1 GiB";
  if (ok) {
    out->resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < out->size()) {
      const ssize_t n = read(fd, out->data() + done, out->size() - done);
      // A read interrupted by a signal is retried; end of file before the expected size leaves
      // done short and fails as a short read.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    if (done != out->size()) {
      ok = false;
      *error = "short read";
    }
  }
  close(fd);
  return ok;
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The archive for stem in dir: the exact lower-case name, else the first name (in byte
// order) that matches without regard to ASCII case.
std::optional<std::string> FindArchiveIn(const std::string& dir, const std::string& stem) {
  const std::string wanted = stem + module_archive::kFileExtension;
  // The exact lower-case name is tried first, so the directory is scanned only when it is absent.
  if (IsRegularFile(dir + "/" + wanted)) return dir + "/" + wanted;
  DIR* d = opendir(dir.c_str());
  if (!d) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    // Among names equal to the wanted one after folding, the smallest in byte order wins;
    // "COMMON_RES…" sorts before "Common_Res…" because upper-case letters have lower codes.
    if (LowerAscii(name) == wanted && (!best || name < *best) && IsRegularFile(dir + "/" + name)) best = name;
  }
  closedir(d);
  if (!best) return std::nullopt;
  return dir + "/" + *best;
}

std::unique_ptr<Module> OpenArchive(const std::string& path, std::string* error) {
  auto module = std::make_unique<Module>();
  module->path = path;
  // A file that cannot be read or parsed yields null, with error saying why.
  if (!ReadWholeFile(path, &module->bytes, error)) return nullptr;
  const auto index = module_archive::Parse(module->bytes.data(), module->bytes.size(), error);
  if (!index) return nullptr;
  module->entries.reserve(index->size());
  for (const module_archive::Entry& e : *index) {
    const char16_t* typeName = nullptr;
    // An entry with no type name keeps a null pointer and is identified by its numeric type id.
    if (!e.typeName.empty()) typeName = module->typeNames.emplace_back(Utf8ToUtf16(e.typeName)).c_str();
    // Entry data is addressed by the entry's offset into the archive bytes.
    module->entries.push_back(ResourceEntry{typeName, e.typeId, e.id, module->bytes.data() + e.offset, e.size});
  }
  return module;
}

Module* AsModule(HMODULE h) { return reinterpret_cast<Module*>(h); }
HMODULE AsHandle(const Module* m) { return reinterpret_cast<HMODULE>(const_cast<Module*>(m)); }

// The handle is looked up in the set before any use, so a foreign value, including the program's
// tag, is never treated as a Module.
const Module* KnownModule(ModuleState& s, HMODULE h) {
  const Module* m = AsModule(h);
  return s.all.count(m) ? m : nullptr;
}

// Counts UTF-16 units. A path of 10 units into a buffer of 5 copies 4 units and a NUL and returns
// 5; into a buffer of 11 it returns 10.
DWORD CopyPath(const std::string& path, LPWSTR buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  const std::u16string wide = Utf8ToUtf16(path);
  if (wide.size() < size) {
    std::copy(wide.begin(), wide.end(), buffer);
    buffer[wide.size()] = 0;
    return static_cast<DWORD>(wide.size());
  }
  std::copy(wide.begin(), wide.begin() + (size - 1), buffer);
  buffer[size - 1] = 0;
  return size;
}

}  // namespace

// Example: "C:\\Scenes\\Common_Res.DLL" keeps "Common_Res.DLL", lowers it and drops ".dll", giving
// "common_res"; ".dll" alone leaves an empty stem and gives nothing.
std::optional<std::string> ModuleArchiveStem(LPCWSTR name) {
  if (!name) return std::nullopt;
  std::u16string_view text(name);
  const size_t slash = text.find_last_of(u"\\/");
  if (slash != std::u16string_view::npos) text.remove_prefix(slash + 1);
  // A name containing any control character names no module.
  for (char16_t c : text)
    if (c < 0x20) return std::nullopt;
  std::string stem = LowerAscii(Utf16ToUtf8(text));
  if (stem.size() >= 4 && stem.compare(stem.size() - 4, 4, ".dll") == 0) stem.resize(stem.size() - 4);
  if (stem.empty() || stem == "." || stem == "..") return std::nullopt;
  return stem;
}

std::vector<std::string> ModuleSearchDirectories() {
  std::vector<std::string> dirs = sw::seams::ModuleDirectories();
  const std::string exe = ExecutablePath();
  const size_t slash = exe.find_last_of('/');
  if (slash != std::string::npos) {
    // A program directly under the root has "/" as its directory rather than an empty string.
    const std::string programDir = slash == 0 ? "/" : exe.substr(0, slash);
    dirs.push_back(programDir);
    // An installed tree keeps its data beside the program directory, wherever it was put.
    dirs.push_back((std::filesystem::path(programDir) / SW_DATA_DIR_FROM_PROGRAM_DIR).lexically_normal().string());
  }
  // The configured data directory is always searched last, even when the executable's path is
  // unknown.
  dirs.push_back(SW_INSTALLED_DATA_DIR);
  return dirs;
}

namespace {

// The searched directories, one after another, for a message.
std::string DirectoryList(const std::vector<std::string>& dirs) {
  std::string list;
  // Joins with ", ": {"/a", "/b"} gives "/a, /b".
  for (const std::string& dir : dirs) list += (list.empty() ? "" : ", ") + dir;
  return list;
}

// Whether name ends in ".dll" (any ASCII case): a module rather than a file name that
// falls back to the program's own resources.
bool NamesModule(LPCWSTR name) {
  const std::string text = LowerAscii(Utf16ToUtf8(name));
  // Needs more than the four extension characters, so ".dll" by itself does not count.
  return text.size() > 4 && text.compare(text.size() - 4, 4, ".dll") == 0;
}

HMODULE LoadModule(LPCWSTR lpLibFileName, bool reportMissing) {
  const auto stem = ModuleArchiveStem(lpLibFileName);
  if (!stem) return nullptr;
  ModuleState& s = State();
  std::lock_guard lock(s.mutex);
  // A cached stem returns the same handle without touching the disk.
  if (auto it = s.byStem.find(*stem); it != s.byStem.end()) return AsHandle(it->second);
  const std::vector<std::string> dirs = ModuleSearchDirectories();
  for (const std::string& dir : dirs) {
    const auto path = FindArchiveIn(dir, *stem);
    if (!path) continue;
    std::string error;
    std::unique_ptr<Module> module = OpenArchive(*path, &error);
    // A damaged archive ends the search: later directories are not tried. Each path-and-reason
    // pair is logged only once.
    if (!module) {
      if (s.warned.insert(*path + ": " + error).second)
        sw::Log(sw::LogLevel::kWarning, "resource module %s is damaged (%s); treated as missing", path->c_str(),
                     error.c_str());
      return nullptr;
    }
    // Ownership passes to the state: the module is recorded in both the permanent set and the
    // cache.
    Module* m = module.release();
    s.all.insert(m);
    s.byStem[*stem] = m;
    return AsHandle(m);
  }
  // Only names ending in ".dll" are reported, and each missing stem only once until
  // ForgetLoadedModules clears the record.
  if (reportMissing && NamesModule(lpLibFileName) && s.warned.insert("missing " + *stem).second)
    sw::Log(sw::LogLevel::kWarning, "resource module %s not found: no %s%s in %s; the run goes on without it",
            Utf16ToUtf8(lpLibFileName).c_str(), stem->c_str(), module_archive::kFileExtension,
            DirectoryList(dirs).c_str());
  return nullptr;
}

}  // namespace

HMODULE LoadLibraryW(LPCWSTR lpLibFileName) { return LoadModule(lpLibFileName, false); }

HMODULE LoadLibraryReportingMissing(LPCWSTR lpLibFileName) { return LoadModule(lpLibFileName, true); }

BOOL FreeLibrary(HMODULE hLibModule) {
  if (!hLibModule) return FALSE;
  ModuleState& s = State();
  std::lock_guard lock(s.mutex);
  // Nothing is unloaded; the call only reports whether the handle is one of ours.
  return KnownModule(s, hLibModule) ? TRUE : FALSE;
}

HMODULE GetModuleHandleW(LPCWSTR lpModuleName) {
  // The tag's address stands for the program and is distinct from every Module pointer.
  if (!lpModuleName) return reinterpret_cast<HMODULE>(&g_programTag);
  const auto stem = ModuleArchiveStem(lpModuleName);
  if (!stem) return nullptr;
  ModuleState& s = State();
  std::lock_guard lock(s.mutex);
  auto it = s.byStem.find(*stem);
  return it == s.byStem.end() ? nullptr : AsHandle(it->second);
}

DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
  // Null and the program's tag both give the executable's path.
  if (IsProgramModule(hModule)) return CopyPath(ExecutablePath(), lpFilename, nSize);
  ModuleState& s = State();
  std::lock_guard lock(s.mutex);
  const Module* m = KnownModule(s, hModule);
  return m ? CopyPath(m->path, lpFilename, nSize) : 0;
}

FARPROC GetProcAddress(HMODULE, LPCSTR) { return nullptr; }

bool IsProgramModule(HMODULE module) {
  return module == nullptr || module == reinterpret_cast<HMODULE>(&g_programTag);
}

const ResourceEntry* FindModuleResource(HMODULE module, LPCWSTR type, WORD id) {
  ModuleState& s = State();
  std::lock_guard lock(s.mutex);
  const Module* m = KnownModule(s, module);
  if (!m) return nullptr;
  // The first entry in archive order with the same id and a matching type wins.
  for (const ResourceEntry& e : m->entries)
    if (e.id == id && ResourceTypeMatches(e, type)) return &e;
  return nullptr;
}

void ForgetLoadedModules() {
  ModuleState& s = State();
  std::lock_guard lock(s.mutex);
  // Only the cache and the warning record are cleared; all is kept, so earlier handles and
  // resource pointers stay valid.
  s.byStem.clear();
  s.warned.clear();
}
