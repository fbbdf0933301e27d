/*
 * Tests parsing of a display layout. The text is comma-separated items, each a WIDTHxHEIGHT size
 * followed by signed x and y offsets. The layout is also read from SCENEWEAVER_DISPLAYS through
 * the seams layer, where an unset or unparsable variable yields no layout.
 */
#include "platform/win32/display_layout.h"
#include "platform/seams.h"

#include <gtest/gtest.h>

namespace {

TEST(DisplayLayout, ParsesItemsWithSignedOffsets) {
  // "+-10" gives a y of -10, "-640" gives an x of -640, and the separator may be x or X.
  auto layout = ParseDisplayLayout("1920x1080+0+0,800x600+1920+-10,640X480-640+0");
  ASSERT_TRUE(layout);
  ASSERT_EQ(layout->size(), 3u);
  const DisplayRect want[] = {{0, 0, 1920, 1080}, {1920, -10, 800, 600}, {-640, 0, 640, 480}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ((*layout)[i].x, want[i].x) << i;
    EXPECT_EQ((*layout)[i].y, want[i].y) << i;
    EXPECT_EQ((*layout)[i].width, want[i].width) << i;
    EXPECT_EQ((*layout)[i].height, want[i].height) << i;
  }
}

TEST(DisplayLayout, RejectsMalformedText) {
  // Rejected: missing or extra offsets, zero or oversized sizes and offsets, stray commas or
  // blanks, and non-digits. Each failure also fills in error.
  const char* bad[] = {"",          "800x600",       "800x600+0",     "800*600+0+0",
                       "0x600+0+0", "800x0+0+0",     "40000x600+0+0", "800x600+0+0,",
                       ",800x600+0+0", "800x600+0+0 ", " 800x600+0+0", "800x600+40000+0",
                       "9999999x1+0+0", "800x600++0+0", "800x600+0+0+0", "axb+0+0"};
  for (const char* text : bad) {
    std::string error;
    EXPECT_FALSE(ParseDisplayLayout(text, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
  std::string many;
  // 17 items exceed the limit; dropping the first ten characters, "10x10+0+0,", leaves 16 items,
  // which parse.
  for (int i = 0; i < 17; ++i) many += (i ? "," : "") + std::string("10x10+0+0");
  EXPECT_FALSE(ParseDisplayLayout(many));
  EXPECT_EQ(ParseDisplayLayout(many.substr(10))->size(), 16u);
}

TEST(DisplayLayout, EnvironmentVariableUnsetBadOrGood) {
  unsetenv("SCENEWEAVER_DISPLAYS");
  EXPECT_FALSE(sw::seams::Displays());
  setenv("SCENEWEAVER_DISPLAYS", "garbage", 1);
  EXPECT_FALSE(sw::seams::Displays());
  setenv("SCENEWEAVER_DISPLAYS", "300x200+10+20", 1);
  auto layout = sw::seams::Displays();
  ASSERT_TRUE(layout);
  EXPECT_EQ((*layout)[0].x, 10);
  unsetenv("SCENEWEAVER_DISPLAYS");
}

}  // namespace
