// The seams' one reader: what each variable's text gives, that a malformed value counts
// as unset and is reported once however often it is read, and that a changed value is
// read afresh.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/seams.h"
#include "tests/support/scoped_env.h"

namespace {

using sw_test::ScopedEnv;

// One text is fed to three variables; clockStep and frames are what the readers should make of it,
// with nullopt meaning unset.
struct NumberCase {
  const char* text;
  std::optional<double> clockStep;
  std::optional<unsigned long> frames;
};

class SeamNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(SeamNumbers, ClockStepCountsOnlyAboveZeroAndFramesAnyNumber) {
  const NumberCase c = GetParam();
  // The same text goes to the clock step, the frame limit and the capture frame limit, so both
  // limits must read alike.
  ScopedEnv step(sw::seams::kClockStep, c.text);
  ScopedEnv frames(sw::seams::kFrames, c.text);
  ScopedEnv captured(sw::seams::kCaptureFrames, c.text);
  EXPECT_EQ(sw::seams::ClockStep(), c.clockStep);
  EXPECT_EQ(sw::seams::FrameLimit(), c.frames);
  EXPECT_EQ(sw::seams::CaptureFrameLimit(), c.frames);
}

// Traced: "0.5" gives a step of 0.5 but 0 frames; "0", "-1", "soon" and "" give no step; "-1"
// wraps to the largest unsigned long as a frame count, while "soon" and "" give 0 frames.
INSTANTIATE_TEST_SUITE_P(Texts, SeamNumbers,
                         ::testing::Values(NumberCase{"0.5", 0.5, 0ul}, NumberCase{"40", 40.0, 40ul},
                                           NumberCase{"0", std::nullopt, 0ul},
                                           NumberCase{"-1", std::nullopt, static_cast<unsigned long>(-1)},
                                           NumberCase{"soon", std::nullopt, 0ul},
                                           NumberCase{"", std::nullopt, 0ul}));

// Clearing every variable first keeps values from the surrounding environment out of the check.
TEST(Seams, UnsetSeamsAreNone) {
  for (const char* name : {sw::seams::kCapture, sw::seams::kCaptureFrames, sw::seams::kFrames, sw::seams::kClockStep,
                           sw::seams::kDisplays, sw::seams::kDeviceLost, sw::seams::kResources, sw::seams::kModules,
                           sw::seams::kAudioSink, sw::seams::kMessageBoxLog, sw::seams::kDialogs})
    unsetenv(name);
  EXPECT_FALSE(sw::seams::CaptureDir());
  EXPECT_FALSE(sw::seams::CaptureFrameLimit());
  EXPECT_FALSE(sw::seams::FrameLimit());
  EXPECT_FALSE(sw::seams::ClockStep());
  EXPECT_FALSE(sw::seams::Displays());
  EXPECT_FALSE(sw::seams::DeviceLost());
  EXPECT_FALSE(sw::seams::ResourceOverlayDir());
  EXPECT_TRUE(sw::seams::ModuleDirectories().empty());
  EXPECT_FALSE(sw::seams::AudioSink());
  EXPECT_FALSE(sw::seams::MessageBoxLog());
  EXPECT_FALSE(sw::seams::DialogScript());
}

// An empty dialog script still counts as set and comes back as an empty string, while the other
// empty texts read as unset.
TEST(Seams, EmptyTextCountsAsUnsetExceptForTheDialogScript) {
  ScopedEnv capture(sw::seams::kCapture, "");
  ScopedEnv resources(sw::seams::kResources, "");
  ScopedEnv sink(sw::seams::kAudioSink, "");
  ScopedEnv log(sw::seams::kMessageBoxLog, "");
  ScopedEnv displays(sw::seams::kDisplays, "");
  ScopedEnv dialogs(sw::seams::kDialogs, "");
  EXPECT_FALSE(sw::seams::CaptureDir());
  EXPECT_FALSE(sw::seams::ResourceOverlayDir());
  EXPECT_FALSE(sw::seams::AudioSink());
  EXPECT_FALSE(sw::seams::MessageBoxLog());
  EXPECT_FALSE(sw::seams::Displays());
  EXPECT_EQ(sw::seams::DialogScript(), std::string());
}

// Spaces are kept and the text is not split.
TEST(Seams, TextsAreHandedOverAsTheyAre) {
  ScopedEnv capture(sw::seams::kCapture, "/tmp/frames dir");
  ScopedEnv sink(sw::seams::kAudioSink, "fakesink sync=true");
  EXPECT_EQ(sw::seams::CaptureDir(), "/tmp/frames dir");
  EXPECT_EQ(sw::seams::AudioSink(), "fakesink sync=true");
}

TEST(Seams, ModuleFoldersKeepTheirOrderAndSkipEmptyItems) {
  // Leading, doubled and trailing colons make empty items, which are dropped, while "/a" stays
  // before "/b/c".
  ScopedEnv modules(sw::seams::kModules, ":/a::/b/c:");
  EXPECT_EQ(sw::seams::ModuleDirectories(), (std::vector<std::string>{"/a", "/b/c"}));
}

TEST(Seams, DeviceLossNeedsAFrameAndACount) {
  {
    // "12:3" reads as frame 12 and count 3.
    ScopedEnv lost(sw::seams::kDeviceLost, "12:3");
    const auto loss = sw::seams::DeviceLost();
    ASSERT_TRUE(loss);
    EXPECT_EQ(loss->frame, 12u);
    EXPECT_EQ(loss->count, 3u);
  }
  // Without the count the value is refused, and the reason, quoting the text, goes to standard
  // error.
  ScopedEnv lost(sw::seams::kDeviceLost, "12");
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(sw::seams::DeviceLost());
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("expected <frame>:<count>, got 12"), std::string::npos);
}

TEST(Seams, AMalformedValueIsReportedOnceAndAChangedValueIsReadAfresh) {
  ScopedEnv displays(sw::seams::kDisplays, "300x200");
  ::testing::internal::CaptureStderr();
  // Three reads of a value lacking its offsets must all give nothing.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(sw::seams::Displays());
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("SCENEWEAVER_DISPLAYS ignored"), std::string::npos) << err;
  // The first and last match of "ignored" coinciding shows the warning was written once, not on
  // each read.
  EXPECT_EQ(err.find("ignored"), err.rfind("ignored")) << err;

  // The changed variable must be seen on the next read, so the earlier verdict is not kept;
  // entries are WIDTHxHEIGHT+X+Y separated by commas.
  setenv(sw::seams::kDisplays, "300x200+10+20,640x480+310+0", 1);
  const auto layout = sw::seams::Displays();
  ASSERT_TRUE(layout);
  ASSERT_EQ(layout->size(), 2u);
  EXPECT_EQ((*layout)[1].x, 310);
  EXPECT_EQ((*layout)[1].width, 640);
}

}  // namespace
