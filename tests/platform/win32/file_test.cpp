/*
 * Tests _wstat64i32 and PathFileExistsW against a real file with a non-ASCII name in a fresh
 * temporary folder, passing paths as UTF-16 converted from UTF-8.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/win32/file.h"
#include "platform/win32/text.h"

namespace {

class FileStatus : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/sw_file_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    file_ = dir_ + "/Grüße.dat";
    std::ofstream(file_) << "12345";
    // Access and modification times are both set to one fixed value so st_mtime can be checked
    // exactly.
    const timespec times[2] = {{1234567890, 0}, {1234567890, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, file_.c_str(), times, 0), 0);
  }
  void TearDown() override {
    // The file goes first because rmdir needs an empty folder.
    unlink(file_.c_str());
    rmdir(dir_.c_str());
  }
  std::string dir_, file_;
};

TEST_F(FileStatus, ReportsModificationTimeAndSize) {
  struct _stat64i32 st;
  ASSERT_EQ(_wstat64i32(Utf8ToUtf16(file_).c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, 1234567890);
  EXPECT_EQ(st.st_size, 5);
  EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST_F(FileStatus, FailureZeroesTheRecord) {
  const std::u16string missing = Utf8ToUtf16(dir_ + "/missing");
  // Drive-letter and UNC paths, the empty string and null must all fail like a missing file.
  const char16_t* paths[] = {missing.c_str(), u"C:\\scenes\\a.jpg", u"\\\\server\\share\\a.jpg", u"", nullptr};
  for (const char16_t* path : paths) {
    struct _stat64i32 st;
    // Filling with 0x7F bytes shows the failing call wrote zeros rather than leaving the record as
    // it was.
    std::memset(&st, 0x7F, sizeof st);
    EXPECT_EQ(_wstat64i32(path, &st), -1);
    EXPECT_EQ(st.st_mtime, 0);
    EXPECT_EQ(st.st_size, 0);
  }
}

TEST_F(FileStatus, ExistsOnlyForReadableRegularFilesAtAbsolutePaths) {
  EXPECT_TRUE(PathFileExistsW(Utf8ToUtf16(file_).c_str()));
  EXPECT_FALSE(PathFileExistsW(Utf8ToUtf16(dir_).c_str()));  // a folder
  EXPECT_FALSE(PathFileExistsW(Utf8ToUtf16(dir_ + "/missing").c_str()));
  EXPECT_FALSE(PathFileExistsW(u"relative.dat"));
  EXPECT_FALSE(PathFileExistsW(u"C:\\Windows\\win.ini"));
  EXPECT_FALSE(PathFileExistsW(nullptr));
}

}  // namespace
