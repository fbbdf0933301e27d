/*
 * Tests how embedded music is written to a per-user temporary directory before playback: the name
 * each item gets, which environment variables choose the directory, and what ExtractAudioToTemp
 * does with hostile names, existing files, identical or changed bytes, planted links, failed
 * writes and directories that are not private. Each ExtractTest case points XDG_RUNTIME_DIR at a
 * fresh directory under /tmp, so the music directory is base_/sceneweaver/music and everything
 * written can be listed, and then removed in TearDown. After extraction, success shows as the
 * item's name rewritten to the written file's path with its bytes emptied; failure leaves both as
 * they were.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "platform/win32/text.h"
#include "sound/ExtractAudioToTemp.h"

namespace fs = std::filesystem;

namespace {

// Builds a list item named by the given path and holding the given bytes; an empty string makes an
// item with nothing embedded.
SharedRef<DS_AudioFile> Item(const std::u16string& path, const std::string& bytes) {
  auto* item = new DS_AudioFile;
  item->data.name = path;
  item->data.data.assign(bytes.begin(), bytes.end());
  return SharedRef<DS_AudioFile>(item);
}

// Reads a whole file as bytes; a missing file yields an empty string because the stream just
// fails.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ExtractTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the XXXXXX in place and returns null on failure, so after the assert
    // pattern names the created directory.
    char pattern[] = "/tmp/sw-music-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    base_ = pattern;
    // Sets XDG_RUNTIME_DIR for the whole process so the extractor's directory lands under base_,
    // which is where music_ expects it.
    setenv("XDG_RUNTIME_DIR", base_.c_str(), 1);
    music_ = base_ / "sceneweaver" / "music";
  }
  // remove_all also takes the music directory and anything a test planted or blocked in it.
  void TearDown() override { fs::remove_all(base_); }

  // Every entry below the base directory.
  std::set<std::string> Entries() const {
    // Paths are relative to base_, so the two directories count as two entries ("sceneweaver" and
    // "sceneweaver/music"), plus one per file, which the size checks below rely on.
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(base_))
      out.insert(fs::relative(e.path(), base_).string());
    return out;
  }
  // After a successful extraction the item's name is the written file's path in UTF-16; this
  // converts it to UTF-8 for filesystem calls.
  static std::string PathOf(const DS_AudioFile& item) { return Utf16ToUtf8(item.data.name); }

  fs::path base_, music_;
};

// The expected names are the index, a dash, then the last component after either kind of separator
// with control characters removed. An empty result, ".", or ".." becomes trackN, as with ".\x01."
// turning into "..". Case 11 shows the length limit: 150 two-byte characters are cut to 100, which
// is 200 bytes.
TEST(MusicTempFileName, IsTheLastComponentMadeSafeAndNumbered) {
  std::u16string accents(150, u'\u00e9');   // two bytes each in UTF-8
  struct Case {
    std::u16string path;
    std::size_t index;
    std::string expected;
  } cases[] = {
      {u"C:\\Music\\Song.ogg", 1, "1-Song.ogg"},
      {u"/home/u/song.ogg", 2, "2-song.ogg"},
      {u"mixed/dir\\name.flac", 3, "3-name.flac"},
      {u"plain.ogg", 4, "4-plain.ogg"},
      {u"", 5, "5-track5"},
      {u"C:\\dir\\", 6, "6-track6"},
      {u"a\\..", 7, "7-track7"},
      {u"a/.", 8, "8-track8"},
      {u".\x01.", 9, "9-track9"},
      {u"t\tab\u007f\u0085\n.ogg", 10, "10-tab.ogg"},
      {u"x\\" + accents, 11, "11-" + Utf16ToUtf8(std::u16string(100, u'\u00e9'))},
      {u"\u266a Night.ogg", 12, "12-\xe2\x99\xaa Night.ogg"},
  };
  for (const Case& c : cases) EXPECT_EQ(MusicTempFileName(c.path, c.index), c.expected) << c.index;
  // An odd byte budget never splits a character.
  std::u16string threes(100, u'\u266a');  // three bytes each
  // Under the same 200-byte limit, three-byte characters fit 66 times (198 bytes); a 67th would
  // need 201, so the cut falls before it, not inside it.
  EXPECT_EQ(MusicTempFileName(threes, 1), "1-" + Utf16ToUtf8(std::u16string(66, u'\u266a')));
}

// The cases run in order in one process environment. A runtime directory that does not exist, or
// one that is relative, is passed over. The cache home comes next, then HOME/.cache, and with none
// of these set the result is empty.
TEST(MusicTempDirectory, FollowsTheRuntimeThenTheCacheDirectory) {
  struct Case {
    const char* runtime;
    const char* cache;
    const char* home;
    std::string expected;
  } cases[] = {
      {"/tmp", "/c", "/h", "/tmp/sceneweaver/music"},
      {"/nonexistent-runtime-dir", "/c", "/h", "/c/sceneweaver/music"},
      {nullptr, "/c", "/h", "/c/sceneweaver/music"},
      {"relative", nullptr, "/h", "/h/.cache/sceneweaver/music"},
      {nullptr, nullptr, nullptr, ""},
  };
  // HOME is copied before the loop because setenv may invalidate getenv's pointer, and it is
  // restored afterwards. The XDG variables stay unset; ExtractTest's SetUp sets the runtime one
  // again.
  const char* home = std::getenv("HOME");
  const std::string savedHome = home ? home : "";
  auto set = [](const char* name, const char* value) {
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  };
  for (const Case& c : cases) {
    set("XDG_RUNTIME_DIR", c.runtime);
    set("XDG_CACHE_HOME", c.cache);
    set("HOME", c.home);
    EXPECT_EQ(MusicTempDirectoryPath(), c.expected);
  }
  set("HOME", home ? savedHome.c_str() : nullptr);
}

// Every path, including drive letters, parent references, control characters and a bare directory,
// must end up as a file directly in music_, with its bytes moved to disk and cleared from the
// item. The two song.ogg items get separate files because each name carries the item's index.
TEST_F(ExtractTest, HostileNamesStayInsideThePrivateDirectoryAndNeverShareAFile) {
  AudioFileList list = {
      Item(u"C:\\music\\song.ogg", "first"),  Item(u"D:\\other\\song.ogg", "second"),
      Item(u"../../escape.ogg", "third"),     Item(u"..", "fourth"),
      Item(u"", "fifth"),                     Item(u"a/b\\..", "sixth"),
      Item(u"evil\\..\\..\\x\x01\x1b.ogg", "seventh"), Item(u"/etc/", "eighth"),
  };
  ExtractAudioToTemp(list);
  std::set<std::string> paths;
  for (const auto& item : list) {
    const std::string path = PathOf(*item);
    SCOPED_TRACE(path);
    EXPECT_EQ(fs::path(path).parent_path(), music_);
    EXPECT_TRUE(item->data.data.empty());
    paths.insert(path);
  }
  // Eight distinct paths for eight items means no two items wrote the same file.
  EXPECT_EQ(paths.size(), list.size());
  const char* bytes[] = {"first", "second", "third", "fourth", "fifth", "sixth", "seventh", "eighth"};
  for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(ReadFile(PathOf(*list[i])), bytes[i]);
  // Nothing else was written anywhere, and the directories are private.
  EXPECT_EQ(Entries().size(), 2 + list.size());
  // Two directory entries plus one per item; the loop then uses lstat to require both directories
  // to be real directories rather than links, with mode 0700, and the first file must have 0600.
  for (const fs::path& dir : {base_ / "sceneweaver", music_}) {
    struct stat st {};
    ASSERT_EQ(lstat(dir.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
  struct stat st {};
  ASSERT_EQ(stat(PathOf(*list[0]).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// An existing regular file named by the item is used where it is and its embedded bytes are
// dropped, with no copy written. An existing directory under the name is extracted like any other
// item. Its file is 2-folder.ogg because indices count list positions from 1, including the
// skipped item.
TEST_F(ExtractTest, AnExistingStoredFileIsKeptButADirectoryIsNot) {
  const fs::path stored = base_ / "stored.ogg";
  std::ofstream(stored) << "on disk";
  const fs::path folder = base_ / "folder.ogg";
  fs::create_directory(folder);
  AudioFileList list = {Item(Utf8ToUtf16(stored.string()), "embedded"),
                        Item(Utf8ToUtf16(folder.string()), "embedded")};
  ExtractAudioToTemp(list);
  EXPECT_EQ(PathOf(*list[0]), stored.string());
  EXPECT_TRUE(list[0]->data.data.empty());
  EXPECT_EQ(PathOf(*list[1]), (music_ / "2-folder.ogg").string());
  EXPECT_EQ(ReadFile(music_ / "2-folder.ogg"), "embedded");
  EXPECT_FALSE(fs::exists(music_ / "1-stored.ogg"));
}

// Empty bytes mean nothing to extract, so the name is kept and not even the app directory is
// created.
TEST_F(ExtractTest, AnItemWithoutBytesIsLeftAlone) {
  AudioFileList list = {Item(u"C:\\music\\a.ogg", "")};
  ExtractAudioToTemp(list);
  EXPECT_EQ(list[0]->data.name, u"C:\\music\\a.ogg");
  EXPECT_FALSE(fs::exists(base_ / "sceneweaver"));
}

// An equal st_ino before and after shows the second extraction kept the existing file instead of
// writing a new one over it.
TEST_F(ExtractTest, AnIdenticalFileIsReusedAndADifferentOneReplacedBesideItsReader) {
  // A second render unit extracts the same list again: the file is not rewritten.
  AudioFileList first = {Item(u"C:\\a.ogg", "music")};
  ExtractAudioToTemp(first);
  struct stat before {}, after {};
  ASSERT_EQ(stat(PathOf(*first[0]).c_str(), &before), 0);
  AudioFileList second = {Item(u"C:\\a.ogg", "music")};
  ExtractAudioToTemp(second);
  ASSERT_EQ(stat(PathOf(*second[0]).c_str(), &after), 0);
  EXPECT_EQ(PathOf(*second[0]), PathOf(*first[0]));
  EXPECT_EQ(after.st_ino, before.st_ino);

  // Different bytes under the same name: a new file; a reader of the old one keeps it whole.
  int reader = open(PathOf(*first[0]).c_str(), O_RDONLY);
  ASSERT_GE(reader, 0);
  AudioFileList changed = {Item(u"C:\\a.ogg", "other music")};
  // The changed bytes must go to a new file that takes over the name. The descriptor opened on the
  // old file still reads the five bytes "music", and only the two directories and one file remain.
  ExtractAudioToTemp(changed);
  EXPECT_EQ(ReadFile(PathOf(*changed[0])), "other music");
  char buffer[16] = {};
  EXPECT_EQ(pread(reader, buffer, sizeof buffer, 0), 5);
  EXPECT_EQ(std::string(buffer), "music");
  close(reader);
  EXPECT_EQ(Entries().size(), 3u);  // no temporary file left behind
}

// A symlink swapped in for the extracted file must not be written through: the target keeps its
// content, and the name becomes a regular file holding the music again.
TEST_F(ExtractTest, ALinkPlantedUnderTheNameIsReplacedNotFollowed) {
  AudioFileList first = {Item(u"C:\\a.ogg", "music")};
  ExtractAudioToTemp(first);
  const fs::path target = base_ / "target";
  std::ofstream(target) << "precious";
  fs::remove(music_ / "1-a.ogg");
  fs::create_symlink(target, music_ / "1-a.ogg");
  AudioFileList again = {Item(u"C:\\a.ogg", "music")};
  ExtractAudioToTemp(again);
  EXPECT_EQ(ReadFile(target), "precious");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(music_ / "1-a.ogg")));
  EXPECT_EQ(ReadFile(music_ / "1-a.ogg"), "music");
}

// A directory occupying the file's name makes the write fail. The extractor must name the file on
// stderr, keep the item's original name and all 5 bytes, and leave only the two directories and
// the blocking one, three entries in all.
TEST_F(ExtractTest, AFailedWriteKeepsTheBytesAndLeavesNoTemporaryFile) {
  fs::create_directories(music_);
  // Both directories are made 0700 so the privacy checks pass and the failure comes from the taken
  // name alone.
  fs::permissions(base_ / "sceneweaver", fs::perms::owner_all, fs::perm_options::replace);
  fs::permissions(music_, fs::perms::owner_all, fs::perm_options::replace);
  fs::create_directory(music_ / "1-a.ogg");  // the name is taken by a directory
  AudioFileList list = {Item(u"C:\\a.ogg", "music")};
  testing::internal::CaptureStderr();
  ExtractAudioToTemp(list);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("1-a.ogg"), std::string::npos);
  EXPECT_EQ(list[0]->data.name, u"C:\\a.ogg");
  EXPECT_EQ(list[0]->data.data.size(), 5u);
  EXPECT_EQ(Entries().size(), 3u);
}

// Four setups that must each be refused: the app directory as a symlink, the music directory as a
// symlink, the music directory open to its group, and the music directory owned by someone else.
// Each must print to stderr, leave the item unchanged and write nothing into elsewhere/music,
// where the links point.
TEST_F(ExtractTest, ALinkedOrSharedDirectoryIsRefused) {
  const fs::path elsewhere = base_ / "elsewhere";
  fs::create_directories(elsewhere / "music");
  fs::permissions(elsewhere, fs::perms::owner_all, fs::perm_options::replace);
  fs::permissions(elsewhere / "music", fs::perms::owner_all, fs::perm_options::replace);
  enum Kind { kLinkedApp, kLinkedMusic, kOpenToGroup, kForeignOwner };
  for (Kind kind : {kLinkedApp, kLinkedMusic, kOpenToGroup, kForeignOwner}) {
    SCOPED_TRACE(kind);
    fs::remove_all(base_ / "sceneweaver");
    if (kind == kLinkedApp) {
      fs::create_directory_symlink(elsewhere, base_ / "sceneweaver");
    } else {
      fs::create_directory(base_ / "sceneweaver");
      fs::permissions(base_ / "sceneweaver", fs::perms::owner_all, fs::perm_options::replace);
      if (kind == kLinkedMusic) {
        fs::create_directory_symlink(elsewhere / "music", music_);
      } else {
        fs::create_directory(music_);
        fs::permissions(music_, kind == kOpenToGroup ? fs::perms::owner_all | fs::perms::group_all
                                                     : fs::perms::owner_all,
                        fs::perm_options::replace);
        if (kind == kForeignOwner) {
          if (geteuid() != 0) continue;  // only the superuser can give a directory away
          ASSERT_EQ(chown(music_.c_str(), 54321, 54321), 0);
        }
      }
    }
    AudioFileList list = {Item(u"C:\\a.ogg", "music")};
    testing::internal::CaptureStderr();
    ExtractAudioToTemp(list);
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(list[0]->data.name, u"C:\\a.ogg");
    EXPECT_EQ(list[0]->data.data.size(), 5u);
    EXPECT_TRUE(fs::is_empty(elsewhere / "music"));
  }
}

// The directory d does not exist at first, yet a descriptor comes back, so OpenPrivateDirectory
// creates it. Asked again with an owner other than the caller's, it returns -1 with EPERM.
TEST_F(ExtractTest, OpenPrivateDirectoryChecksTheOwner) {
  int parent = open(base_.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(parent, 0);
  int mine = OpenPrivateDirectory(parent, "d", geteuid());
  EXPECT_GE(mine, 0);
  close(mine);
  // errno is cleared first so the EPERM check proves this call set it.
  errno = 0;
  EXPECT_EQ(OpenPrivateDirectory(parent, "d", geteuid() + 1), -1);
  EXPECT_EQ(errno, EPERM);
  close(parent);
}

}  // namespace
