/*
 * Tests the Win32 registry calls emulated over a per-user settings file. The fixture points
 * XDG_CONFIG_HOME at a fresh temporary directory for each test and restores it afterwards, so the
 * store path resolves inside that directory. Helpers create keys under HKEY_CURRENT_USER and read
 * and write DWORDs. The tests cover file permissions, case-insensitive lookup, buffer-size rules,
 * forked writers whose changes must all survive, and damaged or oversized files. They also cover
 * injected write failures, unusable or unwritable folders, the fixed read-only classes-root entry,
 * and handle and access checks.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win32/registry.h"
#include "platform/win32/registry_file.h"
#include "platform/win32/text.h"
#include "tests/support/unprivileged.h"

namespace {

// The trailing backslash shows that key paths given with a final separator are accepted.
constexpr const char16_t* kAppKey = u"Software\\Quillmere\\Sceneweaver\\Screensaver\\";

// Reads in binary mode so NUL bytes and CRs compare exactly.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Every test gets its own XDG_CONFIG_HOME, so the user's settings are never touched.
class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    // The previous value is saved so TearDown can restore it or unset the variable again.
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) oldConfig_ = old, hadConfig_ = true;
    char tmpl[] = "/tmp/sw_registry_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    // This must be set before any registry call so that the store resolves under the temporary
    // root.
    setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
    dir_ = root_ + "/sceneweaver";
    file_ = dir_ + "/settings.conf";
  }
  void TearDown() override {
    // The write hook is reset here too, so a test that fails while a hook is installed does not
    // pass it on to later tests.
    registry_store::SetStoreWriteForTesting(nullptr);
    std::filesystem::remove_all(root_);
    if (hadConfig_)
      setenv("XDG_CONFIG_HOME", oldConfig_.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }

  // Uses EXPECT rather than ASSERT because gtest's ASSERT macros need a void function. On failure
  // the returned key stays null.
  static HKEY Create(const char16_t* path = kAppKey, DWORD* disposition = nullptr) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, disposition),
              ERROR_SUCCESS);
    return key;
  }
  static LSTATUS SetDword(HKEY key, const char16_t* name, DWORD value) {
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  }
  // size goes in as the buffer size and comes back as the stored size. On success the helper also
  // checks that the value really is a 4-byte REG_DWORD.
  static LSTATUS GetDword(HKEY key, const char16_t* name, DWORD* value) {
    DWORD size = sizeof *value;
    DWORD type = 0;
    LSTATUS rc = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    if (rc == ERROR_SUCCESS) {
      EXPECT_EQ(type, REG_DWORD);
      EXPECT_EQ(size, 4u);
    }
    return rc;
  }
  // The names are sorted so comparisons do not depend on directory order.
  std::vector<std::string> DirEntries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string root_, dir_, file_, oldConfig_;
  bool hadConfig_ = false;
};

TEST_F(Registry, ValuesRoundTripThroughTheFile) {
  DWORD disposition = 0;
  HKEY key = Create(kAppKey, &disposition);
  // The first create must report a new key; a later create of the same path reports an existing
  // key.
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  const BYTE id[16] = {0xDE, 0xAD, 0xBE, 0xEF, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0};
  const char16_t text[] = u"C:\\scenes\\\"quoted\" ü";
  EXPECT_EQ(SetDword(key, u"\"SoundVolume\"", 37), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExW(key, u"Adapter ID", 0, REG_BINARY, id, sizeof id), ERROR_SUCCESS);
  // sizeof text counts the terminating NUL, so the NUL is stored with the string.
  EXPECT_EQ(RegSetValueExW(key, u"Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

  struct stat st {};
  ASSERT_EQ(stat(dir_.c_str(), &st), 0);
  // The folder must be 0700 and the file 0600, so no other user can read the settings.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(file_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // 37 is 0x25, so the value appears as dword:00000025.
  EXPECT_NE(ReadAll(file_).find("\"\\\"SoundVolume\\\"\" = dword:00000025"), std::string::npos) << ReadAll(file_);

  key = Create(kAppKey, &disposition);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  DWORD volume = 0;
  EXPECT_EQ(GetDword(key, u"\"SoundVolume\"", &volume), ERROR_SUCCESS);
  EXPECT_EQ(volume, 37u);
  EXPECT_EQ(GetDword(key, u"SoundVolume", &volume), ERROR_FILE_NOT_FOUND);  // the quotes are part of the name

  BYTE idBack[16] = {};
  DWORD size = sizeof idBack, type = 0;
  EXPECT_EQ(RegQueryValueExW(key, u"Adapter ID", nullptr, &type, idBack, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(size, 16u);
  EXPECT_EQ(std::memcmp(idBack, id, 16), 0);

  char16_t textBack[64];
  size = sizeof textBack;
  // The name is spelled "path" here, so value names also match without regard to case.
  EXPECT_EQ(RegQueryValueExW(key, u"path", nullptr, &type, reinterpret_cast<BYTE*>(textBack), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  // The size returned matches what was stored, NUL included.
  EXPECT_EQ(size, sizeof text);
  EXPECT_EQ(std::u16string(textBack), text);
  RegCloseKey(key);
}

TEST_F(Registry, KeysAndValuesAreFoundWithoutRegardToCase) {
  HKEY key = Create();
  EXPECT_EQ(SetDword(key, u"\"PicPos\"", 1), ERROR_SUCCESS);
  EXPECT_EQ(SetDword(key, u"\"PICPOS\"", 0), ERROR_SUCCESS);  // the same value
  RegCloseKey(key);

  HKEY other = nullptr;
  // The path is reopened in different case and without the trailing separator.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\quillmere\\SceneWeaver\\screensaver", 0, KEY_READ, &other),
            ERROR_SUCCESS);
  DWORD v = 7;
  EXPECT_EQ(GetDword(other, u"\"picpos\"", &v), ERROR_SUCCESS);
  EXPECT_EQ(v, 0u);
  RegCloseKey(other);
  // The first spelling is kept.
  EXPECT_NE(ReadAll(file_).find("\"\\\"PicPos\\\"\""), std::string::npos);
  // The second spelling changed the value but never reached the file.
  EXPECT_EQ(ReadAll(file_).find("PICPOS"), std::string::npos);
}

TEST_F(Registry, ShortBufferGetsMoreDataAndStaysUntouched) {
  HKEY key = Create();
  const BYTE id[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  ASSERT_EQ(RegSetValueExW(key, u"Adapter ID", 0, REG_BINARY, id, sizeof id), ERROR_SUCCESS);
  BYTE buf[8];
  // The 0xAA fill shows whether the call wrote into the buffer at all.
  std::memset(buf, 0xAA, sizeof buf);
  DWORD size = sizeof buf, type = 0;
  // A buffer that is too small gets ERROR_MORE_DATA and the needed size, 16, while the buffer
  // itself is left alone.
  EXPECT_EQ(RegQueryValueExW(key, u"Adapter ID", nullptr, &type, buf, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 16u);
  for (BYTE b : buf) EXPECT_EQ(b, 0xAA);

  size = 0;
  // A null data pointer with a size pointer asks only for the size and type.
  EXPECT_EQ(RegQueryValueExW(key, u"Adapter ID", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 16u);
  EXPECT_EQ(type, REG_BINARY);
  // A data buffer without a size pointer is refused.
  EXPECT_EQ(RegQueryValueExW(key, u"Adapter ID", nullptr, &type, buf, nullptr), ERROR_INVALID_PARAMETER);

  DWORD v = 99;
  EXPECT_EQ(GetDword(key, u"\"MuteSound\"", &v), ERROR_FILE_NOT_FOUND);
  // A missing value leaves the output untouched.
  EXPECT_EQ(v, 99u);
  RegCloseKey(key);
}

TEST_F(Registry, MissingKeysAndValues) {
  // Starts from a non-null value to prove that a failed open writes nullptr.
  HKEY key = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kAppKey, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key, nullptr);
  EXPECT_FALSE(std::filesystem::exists(dir_));  // reading makes nothing

  key = Create();
  HKEY sub = Create(u"Software\\Quillmere\\Sceneweaver\\Screensaver\\Screen 1");
  ASSERT_EQ(SetDword(key, u"\"MuteSound\"", 1), ERROR_SUCCESS);
  // Deleting matches the name without regard to case.
  EXPECT_EQ(RegDeleteValueW(key, u"\"mutesound\""), ERROR_SUCCESS);
  DWORD v = 5;
  EXPECT_EQ(GetDword(key, u"\"MuteSound\"", &v), ERROR_FILE_NOT_FOUND);
  // A second delete reports the value as not found.
  EXPECT_EQ(RegDeleteValueW(key, u"\"MuteSound\""), ERROR_FILE_NOT_FOUND);
  RegCloseKey(sub);
  RegCloseKey(key);
}

TEST_F(Registry, NewEmptySubkeyPersists) {
  HKEY key = Create();
  HKEY screen = nullptr;
  DWORD disposition = 0;
  // The subkey path is relative to the open key passed as the parent.
  ASSERT_EQ(RegCreateKeyExW(key, u"Screen 2", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &screen, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  RegCloseKey(screen);
  RegCloseKey(key);

  HKEY again = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Quillmere\\Sceneweaver\\Screensaver\\Screen 2", 0,
                          KEY_READ, &again),
            ERROR_SUCCESS);
  RegCloseKey(again);
  // Parents of a stored key exist too.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Quillmere", 0, KEY_READ, &again), ERROR_SUCCESS);
  RegCloseKey(again);
  // The empty subkey is written to the file, so it persists without any values.
  EXPECT_NE(ReadAll(file_).find("Screen 2"), std::string::npos);
}

TEST_F(Registry, ConcurrentProcessesKeepEachOthersWrites) {
  HKEY watcher = Create();  // opened before the others write: still sees them
  constexpr int kWriters = 4, kEach = 25;
  std::vector<pid_t> children;
  // Each forked child writes 25 distinct values and exits with its failure count, or 100 if the
  // key won't open. An exit status of 0 therefore means every write succeeded.
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      HKEY key = nullptr;
      int failures = 0;
      if (RegCreateKeyExW(HKEY_CURRENT_USER, kAppKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != 0)
        _exit(100);
      for (int i = 0; i < kEach; ++i) {
        const std::u16string name = FormatW(u"writer %d value %d", w, i);
        // Values are unique because i < 1000: writer 2, value 7 stores 2007.
        const DWORD v = static_cast<DWORD>(w * 1000 + i);
        if (RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4) != 0) ++failures;
      }
      RegCloseKey(key);
      // _exit skips gtest and atexit handlers that the child inherited from the parent.
      _exit(failures);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  for (int w = 0; w < kWriters; ++w) {
    for (int i = 0; i < kEach; ++i) {
      DWORD v = 0;
      // All 100 values must be present, so no writer replaced the file with a copy that lacked the
      // others' writes.
      EXPECT_EQ(GetDword(watcher, FormatW(u"writer %d value %d", w, i).c_str(), &v), ERROR_SUCCESS);
      EXPECT_EQ(v, static_cast<DWORD>(w * 1000 + i));
    }
  }
  RegCloseKey(watcher);
  // Only the store and its lock remain: no temporary files.
  EXPECT_EQ(DirEntries(), (std::vector<std::string>{"settings.conf", "settings.conf.lock"}));
}

TEST_F(Registry, DamagedFileReadsAsEmptyAndIsKeptAsideBeforeTheFirstWrite) {
  std::filesystem::create_directories(dir_);
  // The three kinds of damage are a bad dword digit, binary junk with NULs, and a well-formed file
  // over the size limit.
  const std::string damaged[] = {
      "[\"Software\"]\n\"x\" = dword:zz\n",
      std::string("\x00\xFF\xFE binary junk", 15),
      std::string(registry_store::kMaxFileBytes + 10, ';'),  // too large, though well-formed
  };
  // n gives the expected names of the set-aside copies: .corrupt.1, .corrupt.2 and .corrupt.3.
  int n = 0;
  for (const std::string& junk : damaged) {
    ++n;
    std::ofstream(file_, std::ios::binary | std::ios::trunc) << junk;
    HKEY key = Create();  // the damaged store holds no key: this write sets it aside
    DWORD v = 42;
    EXPECT_EQ(GetDword(key, u"x", &v), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(v, 42u);
    const std::string aside = file_ + ".corrupt." + std::to_string(n);
    // The damaged bytes are kept exactly as they were, under the numbered name.
    EXPECT_EQ(ReadAll(aside), junk) << "kept byte for byte as " << aside;
    // After the set-aside, the new store accepts writes and reads them back.
    EXPECT_EQ(SetDword(key, u"\"SoundVolume\"", 50), ERROR_SUCCESS);
    EXPECT_EQ(GetDword(key, u"\"SoundVolume\"", &v), ERROR_SUCCESS);
    EXPECT_EQ(v, 50u);
    RegCloseKey(key);
  }
  // Exactly one set-aside copy exists per damaged file written; there is no fourth.
  EXPECT_FALSE(std::filesystem::exists(file_ + ".corrupt.4"));
}

TEST_F(Registry, DamagedFileIsUntouchedByReads) {
  std::filesystem::create_directories(dir_);
  std::ofstream(file_) << "not a settings file\n";
  HKEY key = nullptr;
  // A read-only open of a damaged store finds nothing. It must change the file in no way, and
  // create no lock file and no set-aside copy.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kAppKey, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(ReadAll(file_), "not a settings file\n");
  EXPECT_EQ(DirEntries(), std::vector<std::string>{"settings.conf"});
}

// Simulates a full disk. The store reports this as ERROR_DISK_FULL.
ssize_t FailingWrite(int, const void*, std::size_t) {
  errno = ENOSPC;
  return -1;
}
ssize_t ShortThenFailingWrite(int fd, const void* data, std::size_t size) {
  // static, so only the very first call in the whole process writes half the data. Every later
  // call fails with EIO.
  static bool first = true;
  if (first) {
    first = false;
    return ::write(fd, data, size / 2);
  }
  errno = EIO;
  return -1;
}

TEST_F(Registry, FailedWriteReportsAnErrorAndLeavesTheFileAsItWas) {
  HKEY key = Create();
  ASSERT_EQ(SetDword(key, u"\"SoundVolume\"", 10), ERROR_SUCCESS);
  const std::string before = ReadAll(file_);

  registry_store::SetStoreWriteForTesting(FailingWrite);
  // The same new value is tried twice, once with each injected failure, each time with its own
  // error code.
  EXPECT_EQ(SetDword(key, u"\"SoundVolume\"", 90), ERROR_DISK_FULL);
  registry_store::SetStoreWriteForTesting(ShortThenFailingWrite);
  EXPECT_EQ(SetDword(key, u"\"SoundVolume\"", 90), ERROR_WRITE_FAULT);
  registry_store::SetStoreWriteForTesting(nullptr);

  // After both failures the file still holds its earlier text, and no temporary file is left
  // behind.
  EXPECT_EQ(ReadAll(file_), before);
  EXPECT_EQ(DirEntries(), (std::vector<std::string>{"settings.conf", "settings.conf.lock"}));
  DWORD v = 0;
  // The value read back is still 10, not the 90 whose write failed.
  EXPECT_EQ(GetDword(key, u"\"SoundVolume\"", &v), ERROR_SUCCESS);
  EXPECT_EQ(v, 10u);
  RegCloseKey(key);
}

TEST_F(Registry, OversizedValueIsRefused) {
  HKEY key = Create();
  // At about 3 text bytes per byte, half of kMaxFileBytes in binary would take about one and a
  // half times the limit as text. For a limit of 1000, 500 bytes would need about 1500.
  std::vector<BYTE> big(registry_store::kMaxFileBytes / 2);  // 3 text bytes per byte
  EXPECT_EQ(RegSetValueExW(key, u"big", 0, REG_BINARY, big.data(), static_cast<DWORD>(big.size())),
            ERROR_NOT_ENOUGH_MEMORY);
  // The refused value is not stored. A null type, data and size may be passed just to test whether
  // a value exists.
  EXPECT_EQ(RegQueryValueExW(key, u"big", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
}

TEST_F(Registry, UnusableConfigHomeGivesErrorsNotCrashes) {
  // A file stands where the config folder must be created, so creating the folder under it fails
  // with ENOTDIR.
  std::ofstream(root_ + "/blocker") << "a file where the folder should be";
  setenv("XDG_CONFIG_HOME", (root_ + "/blocker").c_str(), 1);
  // The failure record is cleared first, so LastStoreFailure reports only what this test causes.
  registry_store::ClearStoreFailure();
  HKEY key = nullptr;
  EXPECT_NE(RegCreateKeyExW(HKEY_CURRENT_USER, kAppKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(key, nullptr);
  // After the failed create, reading still finds no key.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kAppKey, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  // Why it failed, for the user: the file and the system's reason.
  const auto failure = registry_store::LastStoreFailure();
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->path, root_ + "/blocker/sceneweaver/settings.conf");
  EXPECT_EQ(failure->reason, std::strerror(ENOTDIR));
  // The blocking file is left unchanged.
  EXPECT_EQ(ReadAll(root_ + "/blocker"), "a file where the folder should be");
}

TEST_F(Registry, AStoreInAFolderThatCannotBeWrittenIsReadAndAChangeFailsWithTheReason) {
  HKEY key = Create();
  ASSERT_EQ(SetDword(key, u"\"PicPos\"", 1), ERROR_SUCCESS);
  RegCloseKey(key);
  const std::string before = ReadAll(file_);
  namespace fs = std::filesystem;
  // The root stays writable by its owner, the store folder loses all write bits, and the file is
  // 0644.
  fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                            fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                             fs::perms::others_read);
  const std::string file = file_;
  // The lambda returns a distinct code for each step that fails, and the message below decodes it.
  // The existing value must still be readable.
  const int result = RunUnprivileged([&file] {
    HKEY k = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kAppKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, &disposition) !=
        ERROR_SUCCESS)
      return 1;
    if (disposition != REG_OPENED_EXISTING_KEY) return 2;
    DWORD value = 0, size = 4, type = 0;
    if (RegQueryValueExW(k, u"\"PicPos\"", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        value != 1)
      return 3;
    registry_store::ClearStoreFailure();
    // The change is refused with ERROR_ACCESS_DENIED even though the file keeps owner write
    // permission. The failure names the file path and the EACCES text.
    if (SetDword(k, u"\"PicPos\"", 2) != ERROR_ACCESS_DENIED) return 4;
    const auto failure = registry_store::LastStoreFailure();
    if (!failure || failure->path != file || failure->reason != std::strerror(EACCES)) return 5;
    RegCloseKey(k);
    return 0;
  });
  // The owner's permissions are restored so that TearDown's remove_all can delete the folder.
  fs::permissions(dir_, fs::perms::owner_all);
  EXPECT_EQ(result, 0) << "1: not opened, 2: not as existing, 3: value not read, 4: change not refused, "
                          "5: no reason given";
  // The refused change left the file unchanged.
  EXPECT_EQ(ReadAll(file_), before);
}

TEST_F(Registry, ClassesRootHoldsOnlyTheBrowserCommandReadOnly) {
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"HTTP\\shell\\Open\\command", 0, KEY_READ, &key), ERROR_SUCCESS);
  char16_t command[260];
  // The size is counted in bytes, so 260 bytes hold only 130 UTF-16 units.
  DWORD size = 260, type = 0;  // the caller offers 260 bytes
  ASSERT_EQ(RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(command), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(std::u16string(command), u"xdg-open \"%1\"");
  // The size returned includes the terminating NUL.
  EXPECT_EQ(size, sizeof(u"xdg-open \"%1\""));
  size = 260;
  // An empty name reads the same default value as a null name.
  EXPECT_EQ(RegQueryValueExW(key, u"", nullptr, &type, reinterpret_cast<BYTE*>(command), &size), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueExW(key, u"other", nullptr, &type, reinterpret_cast<BYTE*>(command), &size),
            ERROR_FILE_NOT_FOUND);
  const DWORD one = 1;
  // The entry is read-only, so any write is refused.
  EXPECT_EQ(RegSetValueExW(key, nullptr, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_ACCESS_DENIED);
  RegCloseKey(key);

  // Only the http command exists, found here without regard to case; https is not there.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"https\\shell\\open\\command", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  // Asking for write access to the entry is refused, whether by open or by create.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"http\\shell\\open\\command", 0, KEY_ALL_ACCESS, &key),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u"http\\shell\\open\\command", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_ACCESS_DENIED);
  // None of this touches the settings folder.
  EXPECT_FALSE(std::filesystem::exists(dir_));
}

TEST_F(Registry, HandlesAreCheckedAndAccessIsEnforced) {
  HKEY key = Create();
  RegCloseKey(key);
  HKEY readOnly = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kAppKey, 0, KEY_READ, &readOnly), ERROR_SUCCESS);
  EXPECT_EQ(SetDword(readOnly, u"x", 1), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegCloseKey(readOnly), ERROR_SUCCESS);
  // A closed handle becomes invalid, so both a second close and a later read fail.
  EXPECT_EQ(RegCloseKey(readOnly), ERROR_INVALID_HANDLE);
  DWORD v;
  EXPECT_EQ(GetDword(readOnly, u"x", &v), ERROR_INVALID_HANDLE);
  // Closing a predefined root key is accepted, and HKEY_CURRENT_USER still works afterwards.
  EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
  // A null pointer for the result key is refused.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kAppKey, 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
}

}  // namespace
