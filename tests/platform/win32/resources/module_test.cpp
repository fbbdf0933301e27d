// Resource modules: name resolution, the search order, caching, and damaged archives.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>

#include "platform/win32/module_archive.h"
#include "platform/win32/resource.h"
#include "platform/win32/text.h"
#include "sceneweaver_paths.h"
#include "test_env.h"

namespace {

// The module the build wrote from the fixture manifest (note the mixed-case name).
const std::string kFixtureDir = SW_BINARY_DIR "/tests/fixture_modules";

// Packs the text as the bytes of a single DDS resource with the given id into an in-memory
// archive, returned as a byte string ready for WriteBytes.
std::string Archive(const std::string& text, std::uint16_t id = 1) {
  const auto bytes = module_archive::Build({{"DDS", 0, id, std::vector<std::uint8_t>(text.begin(), text.end())}});
  return std::string(bytes->begin(), bytes->end());
}

std::string DdsOf(HMODULE module, WORD id) {
  HRSRC h = FindResourceW(module, MAKEINTRESOURCEW(id), u"DDS");
  if (!h) return "<none>";
  return std::string(static_cast<const char*>(LockResource(LoadResource(module, h))), SizeofResource(module, h));
}

class Modules : public ::testing::Test {
 protected:
  // Loaded modules stay cached for the process, so each test starts and ends with an empty cache;
  // otherwise a module found by one test would answer the next test's lookups.
  void SetUp() override { ForgetLoadedModules(); }
  void TearDown() override { ForgetLoadedModules(); }
  // A fresh temporary directory for each test, usually put first on the search path.
  TempDir dir_;
};

// Each name reduces to its last path part after either kind of slash, lower-cased, with a trailing
// ".dll" of any case removed; other extensions such as ".bin" stay. Empty or dot-only names, a
// trailing separator, a bare ".dll", a control character or a null pointer name no module.
TEST(ModuleNames, ResolveToALowerCaseArchiveStem) {
  const struct {
    LPCWSTR name;
    const char* stem;  // null: names no module
  } cases[] = {
      {u"common_res.dll", "common_res"},
      {u"COMMON_RES.DLL", "common_res"},
      {u"C:\\Program Files\\Quillmere\\Common_Res.dll", "common_res"},
      {u"some/dir/common_res.dll", "common_res"},
      {u"mixed\\and/slashes\\x.Dll", "x"},
      {u"common_res", "common_res"},
      {u"effects.bin", "effects.bin"},
      {u"MPR.DLL", "mpr"},
      {u"", nullptr},
      {u".", nullptr},
      {u"..", nullptr},
      {u"dir\\..", nullptr},
      {u"dir/", nullptr},
      {u".dll", nullptr},
      {u"bad\nname.dll", nullptr},
      {nullptr, nullptr},
  };
  for (const auto& c : cases) {
    const auto stem = ModuleArchiveStem(c.name);
    const std::string label = c.name ? Utf16ToUtf8(c.name) : "(null)";
    if (c.stem)
      EXPECT_EQ(stem.value_or("<none>"), c.stem) << label;
    else
      EXPECT_FALSE(stem) << label << " -> " << *stem;
  }
}

TEST(ModuleNames, SearchEnvironmentThenExecutableThenDataBesideItThenDataDirectory) {
  // Empty items between colons are skipped, so this value adds exactly "/first" and "/second/dir"
  // ahead of the built-in directories.
  ScopedEnv env("SCENEWEAVER_MODULES", "/first::/second/dir:");
  char exe[4096] = {};
  // readlink does not terminate its result, so one byte is held back and the zeroed array supplies
  // the NUL.
  ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
  const std::filesystem::path programDir = std::filesystem::path(exe).parent_path();
  // After the variable's entries come the program's directory, share/sceneweaver beside its
  // parent, and then the installed data directory.
  const std::vector<std::string> expected = {"/first", "/second/dir", programDir.string(),
                                             (programDir.parent_path() / "share" / "sceneweaver").string(),
                                             SW_INSTALLED_DATA_DIR};
  EXPECT_EQ(ModuleSearchDirectories(), expected);
}

TEST_F(Modules, TheBuiltModuleLoadsByAnyCaseAndPath) {
  // The empty temp directory is searched first, so the module comes from the fixture directory.
  ScopedEnv env("SCENEWEAVER_MODULES", dir_.path().string() + ":" + kFixtureDir);
  // The drive, the backslashes and the upper case all reduce to the stem "fixture_res". The file
  // on disk is "Fixture_Res.swmod", so matching the file ignores case too.
  HMODULE m = LoadLibraryW(u"D:\\scenes\\FIXTURE_RES.DLL");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(LoadLibraryW(u"fixture_res.dll"), m);  // cached
  EXPECT_EQ(LoadLibraryW(u"Fixture_Res"), m);
  EXPECT_EQ(GetModuleHandleW(u"fixture_RES.dll"), m);
  EXPECT_EQ(DdsOf(m, 5), std::string("PNGish\0\1\2\xff", 10));
  EXPECT_EQ(DdsOf(m, 9), "");
  HRSRC effect = FindResourceW(m, MAKEINTRESOURCEW(63), RT_RCDATA);
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(SizeofResource(m, effect), 21u);
  EXPECT_NE(FindResourceW(m, MAKEINTRESOURCEW(7), MAKEINTRESOURCEW(300)), nullptr);
  WCHAR text[64];
  // 14 is the length of "Fixture string" without its NUL.
  EXPECT_EQ(LoadStringW(m, 1, text, 64), 14);
  EXPECT_EQ(std::u16string(text), u"Fixture string");
  // A module answers only for itself: no fall-back to the program's resources.
  EXPECT_EQ(LoadStringW(m, 1000, text, 64), 0);
  EXPECT_EQ(DdsOf(m, 6), "<none>");

  WCHAR path[512];
  const DWORD n = GetModuleFileNameW(m, path, 512);
  // The reported name is the archive's real path with its on-disk case, not the name that was
  // asked for.
  EXPECT_EQ(Utf16ToUtf8(std::u16string_view(path, n)), kFixtureDir + "/Fixture_Res.swmod");
  // With room for four units the call fills all four, three characters and a NUL, and returns the
  // buffer size to mark the truncation.
  EXPECT_EQ(GetModuleFileNameW(m, path, 4), 4u);
  EXPECT_EQ(std::u16string(path), Utf8ToUtf16(kFixtureDir.substr(0, 3)));
  // Freeing reports success but does not unload, so the next load returns the same handle.
  EXPECT_TRUE(FreeLibrary(m));
  EXPECT_EQ(LoadLibraryW(u"fixture_res.dll"), m);  // still loaded for the process
}

TEST_F(Modules, TheFirstDirectoryWithTheModuleWinsAndFailuresAreRetried) {
  TempDir second;
  ScopedEnv env("SCENEWEAVER_MODULES", dir_.path().string() + ":" + second.path().string());
  // At this point only the second directory holds the archive.
  WriteBytes(second / "order_probe.swmod", Archive("second"));
  EXPECT_EQ(DdsOf(LoadLibraryW(u"order_probe.dll"), 1), "second");

  // Not found is not remembered: a module that appears later loads.
  EXPECT_EQ(LoadLibraryW(u"late.dll"), nullptr);
  EXPECT_EQ(GetModuleHandleW(u"late.dll"), nullptr);
  // Written to the first directory with an upper-case stem. The retry finds it because the earlier
  // miss left nothing cached.
  WriteBytes(dir_ / "LATE.swmod", Archive("late"));
  EXPECT_EQ(DdsOf(LoadLibraryW(u"late.dll"), 1), "late");

  // The module cached from the second directory has to be dropped; otherwise the next load would
  // return it without searching.
  ForgetLoadedModules();
  // A mixed-case stem and extension in the earlier directory now win over the second directory's
  // copy.
  WriteBytes(dir_ / "Order_Probe.SWMOD", Archive("first"));
  EXPECT_EQ(DdsOf(LoadLibraryW(u"order_probe.dll"), 1), "first");
}

TEST_F(Modules, TheExecutableDirectoryComesBeforeTheDataDirectory) {
  // With the variable unset only the built-in directories are searched, so the program's own
  // directory is the first candidate.
  ScopedEnv env("SCENEWEAVER_MODULES", std::nullopt);
  char exe[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
  // The process id keeps concurrent runs from sharing one file name.
  const std::string name = "exe_dir_probe_" + std::to_string(getpid());
  const std::string file = std::filesystem::path(exe).parent_path().string() + "/" + name + ".swmod";
  WriteBytes(file, Archive("beside the program"));
  const std::u16string dll = Utf8ToUtf16(name + ".dll");
  const std::string found = DdsOf(LoadLibraryW(dll.c_str()), 1);
  // The file is removed before the check, so it is gone from beside the program even when the
  // expectation fails.
  std::filesystem::remove(file);
  EXPECT_EQ(found, "beside the program");
}

TEST_F(Modules, NamesWithoutAnArchiveLoadNothing) {
  ScopedEnv env("SCENEWEAVER_MODULES", kFixtureDir);
  // MPR.DLL and kernel32.dll resolve to stems but have no archive here; the empty and dot names
  // resolve to nothing at all.
  for (LPCWSTR name : {u"MPR.DLL", u"", u".", u"..", u"kernel32.dll"}) EXPECT_EQ(LoadLibraryW(name), nullptr);
  EXPECT_EQ(LoadLibraryW(nullptr), nullptr);
  // A resource module exports no functions.
  EXPECT_EQ(GetProcAddress(LoadLibraryW(u"fixture_res.dll"), "PwdChangePasswordA"), nullptr);
  EXPECT_FALSE(FreeLibrary(nullptr));
  // A directory named like an archive is no archive.
  std::filesystem::create_directories(dir_ / "folder.swmod");
  // This value overrides the earlier one until the end of the test; the destructors restore the
  // settings in reverse order.
  ScopedEnv env2("SCENEWEAVER_MODULES", dir_.path().string());
  EXPECT_EQ(LoadLibraryW(u"folder.dll"), nullptr);
}

TEST_F(Modules, ADamagedArchiveIsAMissingModule) {
  ScopedEnv env("SCENEWEAVER_MODULES", dir_.path().string() + ":" + kFixtureDir);
  const std::string good = Archive("payload", 3);
  // Returns a copy of the good archive with the four bytes at offset at overwritten by v.
  auto patched = [&](size_t at, std::uint32_t v) {
    std::string s = good;
    std::memcpy(s.data() + at, &v, 4);  // little-endian host
    return s;
  };
  // Each damaged copy changes one thing, and the patched offsets follow their labels: the version
  // at 8, the entry count at 12, and the single index entry from 16, with fields at +16, +20, +24
  // and +28. "Count past the index" claims two entries where there is one.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty file", ""},
      {"truncated header", good.substr(0, 12)},
      {"truncated index", good.substr(0, 40)},
      {"truncated data", good.substr(0, good.size() - 1)},
      {"bad magic", "SWRESMOX" + good.substr(8)},
      {"other version", patched(8, 2)},
      {"huge count", patched(12, 0xFFFFFFFFu)},
      {"count past the index", patched(12, 2)},
      {"offset past the end", patched(16 + 24, 0xFFFFFFF0u)},
      {"size past the end", patched(16 + 28, 0xFFFFFFFFu)},
      {"id 0", patched(16 + 20, 0)},
      {"type name and type id", patched(16 + 16, 10)},
  };
  for (const auto& c : cases) {
    // Same name as the good fixture module further down the path: the damaged file is
    // found first and stops the search.
    WriteBytes(dir_ / "fixture_res.swmod", c.bytes);
    EXPECT_EQ(LoadLibraryW(u"fixture_res.dll"), nullptr) << c.what;
  }
  // Failed loads are not remembered, so the good archive loads right after the damaged ones.
  WriteBytes(dir_ / "fixture_res.swmod", good);
  HMODULE m = LoadLibraryW(u"fixture_res.dll");
  EXPECT_EQ(DdsOf(m, 3), "payload");
}

TEST_F(Modules, AMissingModuleMakesFindResourceSearchTheProgram) {
  // The callers' idiom: the null handle of a failed load searches our own resources.
  HMODULE m = LoadLibraryW(u"no_such_module_anywhere.dll");
  ASSERT_EQ(m, nullptr);
  WCHAR text[16];
  // The program's string 1000 is "Vivarell", eight units long.
  EXPECT_EQ(LoadStringW(m, 1000, text, 16), 8);
  // A handle that is not ours finds nothing rather than crashing.
  int notAModule = 0;
  EXPECT_EQ(FindResourceW(reinterpret_cast<HMODULE>(&notAModule), MAKEINTRESOURCEW(1), u"DDS"), nullptr);
  // The same foreign handle also yields no file name.
  EXPECT_EQ(GetModuleFileNameW(reinterpret_cast<HMODULE>(&notAModule), text, 16), 0u);
}

}  // namespace
