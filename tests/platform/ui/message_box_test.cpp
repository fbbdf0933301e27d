/*
 * Tests what MessageBoxW does besides showing a real box. A recorder set with
 * SetMessageBoxRecorder takes each box and supplies its answer. A log file named by an environment
 * variable gets one line per box, and each box then answers IDOK. With no display, the text goes
 * to standard error and dialogs fail at once.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/win32/windows.h"

namespace {

TEST(MessageBox, RecorderTakesTheBoxAndItsAnswer) {
  std::vector<MessageBoxRecord> seen;
  // While set, the recorder gets every box and its return value becomes MessageBoxW's result.
  SetMessageBoxRecorder([&](const MessageBoxRecord& box) {
    seen.push_back(box);
    return IDCANCEL;
  });
  HWND owner = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x1230));
  EXPECT_EQ(MessageBoxW(owner, u"Not enough memory.", u"Vivarell", MB_ICONERROR), IDCANCEL);
  // Null text and caption reach the recorder as empty strings.
  EXPECT_EQ(MessageBoxW(nullptr, nullptr, nullptr, MB_ICONINFORMATION), IDCANCEL);
  SetMessageBoxRecorder(nullptr);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].owner, owner);
  EXPECT_EQ(seen[0].text, u"Not enough memory.");
  EXPECT_EQ(seen[0].caption, u"Vivarell");
  EXPECT_EQ(seen[0].type, MB_ICONERROR);
  EXPECT_EQ(seen[1].text, u"");
  EXPECT_EQ(seen[1].type, MB_ICONINFORMATION);
}

TEST(MessageBox, LogFileGetsOneLinePerBox) {
  // The process id keeps this log path apart from other test processes.
  std::string path = ::testing::TempDir() + "messagebox_" + std::to_string(getpid()) + ".log";
  std::remove(path.c_str());
  setenv("SCENEWEAVER_MESSAGEBOX_LOG", path.c_str(), 1);
  EXPECT_EQ(MessageBoxW(nullptr, u"Line one\nline two", u"Vivarell", MB_ICONERROR), IDOK);
  EXPECT_EQ(MessageBoxW(nullptr, u"Caf\u00e9", u"Help", MB_ICONINFORMATION), IDOK);
  unsetenv("SCENEWEAVER_MESSAGEBOX_LOG");
  std::ifstream in(path);
  std::string first, second, third;
  ASSERT_TRUE(std::getline(in, first));
  ASSERT_TRUE(std::getline(in, second));
  EXPECT_FALSE(std::getline(in, third));
  // Tab-separated fields: the type in hexadecimal (MB_ICONERROR is 0x10), the caption, then the
  // text with its newline written as backslash n so each box stays on one line.
  EXPECT_EQ(first, "10\tVivarell\tLine one\\nline two");
  // Non-ASCII text is written as UTF-8 (MB_ICONINFORMATION is 0x40).
  EXPECT_EQ(second, "40\tHelp\tCaf\xC3\xA9");
  std::remove(path.c_str());
}

TEST(MessageBox, WithoutADisplayTheMessageGoesToStandardError) {
  if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "a display is set";
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxW(nullptr, u"No preview available", u"Vivarell", MB_ICONERROR), IDOK);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Vivarell"), std::string::npos) << err;
  EXPECT_NE(err.find("No preview available"), std::string::npos) << err;
  // Dialogs cannot be shown either: they fail at once.
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(106), nullptr,
                            [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return TRUE; }, 0),
            -1);
}

}  // namespace
