// The one reporting call: a line on standard error opened by the program's name and the
// level, whatever the length of the text.
#include <gtest/gtest.h>

#include <errno.h>

#include <string>

#include "platform/log.h"

namespace {

// Captures standard error around one Log call; passing the text through "%s" keeps any percent
// sign in it from being read as a format.
std::string Captured(sw::LogLevel level, const char* text) {
  ::testing::internal::CaptureStderr();
  sw::Log(level, "%s", text);
  return ::testing::internal::GetCapturedStderr();
}

TEST(Log, OneLineOpenedByTheProgramAndTheLevel) {
  // glibc's short program name, the prefix Log is expected to write.
  const std::string program = program_invocation_short_name;
  struct Case {
    sw::LogLevel level;
    const char* name;
  };
  for (const Case& c : {Case{sw::LogLevel::kError, "error"}, Case{sw::LogLevel::kWarning, "warning"},
                        Case{sw::LogLevel::kNote, "note"}}) {
    // Each level gives the program name, its lowercase level word and the text, ended by exactly
    // one newline.
    EXPECT_EQ(Captured(c.level, "capture: cannot write /x.png"),
              program + ": " + c.name + ": capture: cannot write /x.png\n");
  }
}

TEST(Log, FormatsItsArgumentsAndKeepsALongTextWhole) {
  ::testing::internal::CaptureStderr();
  sw::Log(sw::LogLevel::kWarning, "dialog %d: control %d %s", 106, -7, "cannot take the scripted action");
  EXPECT_NE(::testing::internal::GetCapturedStderr().find(": dialog 106: control -7 cannot take the scripted action\n"),
            std::string::npos);

  // At 100000 characters the output length must equal prefix plus text plus newline, so nothing is
  // cut.
  const std::string longText(100000, 'x');
  const std::string out = Captured(sw::LogLevel::kError, longText.c_str());
  EXPECT_EQ(out.size(), std::string(program_invocation_short_name).size() + std::string(": error: ").size() + longText.size() + 1);
  EXPECT_EQ(out.substr(out.size() - 3), "xx\n");
}

TEST(Log, AnEmptyTextStillMakesOneLine) {
  // Even with no text, the prefix and the newline are still written.
  EXPECT_EQ(Captured(sw::LogLevel::kNote, ""), std::string(program_invocation_short_name) + ": note: \n");
}

}  // namespace
