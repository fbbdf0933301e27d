/*
 * Checks the screensaver command-line parser against a table of lines, then checks that a saver
 * object reads the process's own arguments. ParseSaverCommandLine returns the mode and writes the
 * parent window through its pointer argument. The table shows the rules: the program name is
 * skipped first, either whole when quoted or up to the first blank. After it, the first switch
 * letter picks the mode, and a number that follows, after any separator, becomes the parent
 * window.
 */
#include <gtest/gtest.h>

#include "host/d3d_screensaver.h"

namespace {

// One table row: the command line, the mode it must give and the parent window number it must
// write.
struct Case {
  const char16_t* line;
  SaverMode mode;
  UINT_PTR parent;
};

TEST(CommandLine, ModesAndParentWindows) {
  // Rows with no switch, or with /c, give SM_SETTINGS. An unknown letter or a bare slash gives
  // SM_FULLSCREEN.
  const Case cases[] = {
      {u"saver.scr", SM_SETTINGS, 0},
      {u"saver.scr ", SM_SETTINGS, 0},
      {u"", SM_SETTINGS, 0},
      {u"saver.scr /c", SM_SETTINGS, 0},
      {u"saver.scr /C:4321", SM_SETTINGS, 4321},
      {u"saver.scr /p:1234", SM_PREVIEW, 1234},
      {u"saver.scr /p 1234", SM_PREVIEW, 1234},
      {u"saver.scr -P1234", SM_PREVIEW, 1234},
      {u"saver.scr /p", SM_PREVIEW, 0},
      {u"saver.scr /s", SM_FULLSCREEN, 0},
      {u"saver.scr /S", SM_FULLSCREEN, 0},
      {u"saver.scr /x", SM_FULLSCREEN, 0},
      {u"saver.scr /", SM_FULLSCREEN, 0},
      {u"saver.scr /t", SM_TEST, 0},
      {u"saver.scr -T", SM_TEST, 0},
      {u"saver.scr /a 77", SM_PASSWORDCHANGE, 77},
      {u"saver.scr /A", SM_PASSWORDCHANGE, 0},
      {u"saver.scr /r", SM_NOACTION, 0},
      {u"saver.scr /R", SM_NOACTION, 0},
      // A quoted program path is skipped whole, separators and all.
      {u"\"C:/my-savers/saver.scr\" /t", SM_TEST, 0},
      {u"\"C:/my-savers/saver.scr\"", SM_SETTINGS, 0},
      {u"\"C:/unclosed/-quote /p 5", SM_SETTINGS, 0},
      // An unquoted program name ends at the first blank.
      {u"C:/savers/a-b.scr", SM_SETTINGS, 0},
      {u"saver.scr x-p 9", SM_PREVIEW, 9},
      // The first switch decides; the number comes after any separator.
      {u"saver.scr /p:abc 55 /s", SM_PREVIEW, 55},
      // Window numbers that cannot be a handle name no parent.
      {u"saver.scr /p 4294967295", SM_PREVIEW, 4294967295u},
      {u"saver.scr /p 4294967296", SM_PREVIEW, 0},
      {u"saver.scr /p 99999999999999999999999999", SM_PREVIEW, 0},
  };
  for (const Case& c : cases) {
    // The parent is preset to a nonzero value, so rows that expect 0 prove the parser wrote it
    // rather than left it alone.
    HWND parent = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0xDEAD));
    const SaverMode mode = ParseSaverCommandLine(c.line, &parent);
    // The UTF-8 copy of the line labels each failure with the row that caused it.
    const std::string text = Utf16ToUtf8(c.line);
    EXPECT_EQ(mode, c.mode) << text;
    EXPECT_EQ(reinterpret_cast<UINT_PTR>(parent), c.parent) << text;
  }
}

TEST(CommandLine, ReadsTheProcessCommandLine) {
  const char* argv[] = {"/usr/bin/emberleaf", "/p", "31337"};
  // SetCommandLineArgs supplies the argument vector that GetCommandLineW then returns. This covers
  // the path from process arguments rather than from a literal string.
  SetCommandLineArgs(3, argv);
  CD3DScreensaver saver;
  EXPECT_EQ(saver.ParseCommandLine(GetCommandLineW()), SM_PREVIEW);
  EXPECT_EQ(reinterpret_cast<UINT_PTR>(saver.parentWindow), 31337u);
}

}  // namespace
