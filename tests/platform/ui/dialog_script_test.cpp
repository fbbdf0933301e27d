/*
 * Tests the dialog-script parser and its use when dialogs run. ParseDialogScripts refuses
 * malformed text with a reason, and with a script in the environment each dialog opened by
 * DialogBoxParamW is driven by its entry. Proc stands in for two dialogs, telling them apart by
 * control 1021, and logs every command and each dialog's final value into the globals.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ui/dialog_script.h"
#include "platform/win32/windows.h"

namespace {

TEST(DialogScript, MalformedScriptsAreRefusedWithAReason) {
  struct Case { const char* text; const char* reason; } cases[] = {
      {"106", "dialog id"},
      {"x:1", "dialog id"},
      {"999:1", "no dialog 999"},
      {"106:1002", "no control 1002"},
      {"2214:1021=", "<control id>=<number>"},
      {"2214:1021=4x", "<control id>=<number>"},
      {"106:ok", "not a control id"},
      {"106:99999999999", "not a control id"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(sw::ui::ParseDialogScripts(c.text, &error)) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << ": " << error;
  }
  std::string error;
  // Spaces around ids and separators are allowed, and empty entries between semicolons are
  // skipped, leaving three dialog entries.
  auto ok = sw::ui::ParseDialogScripts(" 106 : 1007 , 1 ; ; 2214:1021=40,enter;201:close", &error);
  ASSERT_TRUE(ok) << error;
  EXPECT_EQ(ok->size(), 3u);
}

std::vector<std::pair<int, int>> g_commands;  // (dialog, control)
std::vector<int> g_results;                   // what each dialog held when it ended

INT_PTR Proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  // Only the sound dialog has control 1021.
  const bool sound = GetDlgItem(dlg, 1021) != nullptr;
  if (msg == WM_INITDIALOG) {
    // The combo gets three items so that a script's "1023=1" has an item to select.
    if (!sound)
      for (const char16_t* s : {u"Stretch", u"Fit", u"Fill"})
        SendDlgItemMessageW(dlg, 1023, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    return TRUE;
  }
  if (msg != WM_COMMAND) return FALSE;
  g_commands.push_back({sound ? 2214 : 106, LOWORD(wp)});
  // Control 1007 opens the sound dialog nested and owned by this one; its own command was logged
  // just before, so it precedes the nested dialog's entries.
  if (LOWORD(wp) == 1007) DialogBoxParamW(nullptr, MAKEINTRESOURCEW(2214), dlg, Proc, 0);
  if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
    g_results.push_back(static_cast<int>(
        sound ? SendDlgItemMessageW(dlg, 1021, TBM_GETPOS, 0, 0)
              : SendDlgItemMessageW(dlg, 1023, CB_GETCURSEL, 0, 0)));
    EndDialog(dlg, LOWORD(wp));
  }
  return TRUE;
}

TEST(DialogScript, TheEnvironmentScriptWorksTheDialogsOfARun) {
  // Traced: 106 clicks 1007, and the nested 2214 sets its trackbar to 40 and clicks 1 (IDOK); back
  // in 106, item 1 is selected and enter ends it with IDOK.
  setenv("SCENEWEAVER_DIALOGS", "106:1007,1023=1,enter;2214:1021=40,1", 1);
  INT_PTR result = DialogBoxParamW(nullptr, MAKEINTRESOURCEW(106), nullptr, Proc, 0);
  // A broken script closes every dialog and says why.
  setenv("SCENEWEAVER_DIALOGS", "106:nonsense", 1);
  ::testing::internal::CaptureStderr();
  // An unparseable script closes the dialog with IDCANCEL and names the bad text on standard
  // error.
  INT_PTR closed = DialogBoxParamW(nullptr, MAKEINTRESOURCEW(106), nullptr, Proc, 0);
  std::string err = ::testing::internal::GetCapturedStderr();
  unsetenv("SCENEWEAVER_DIALOGS");

  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(closed, IDCANCEL);
  EXPECT_NE(err.find("nonsense"), std::string::npos) << err;
  const std::vector<std::pair<int, int>> want = {
      {106, 1007}, {2214, IDOK}, {106, 1023}, {106, IDOK}, {106, IDCANCEL}};
  EXPECT_EQ(g_commands, want);
  // 40 comes from the trackbar, 1 from the combo, and -1 (CB_ERR) from the cancelled dialog, which
  // had no selection.
  EXPECT_EQ(g_results, (std::vector<int>{40, 1, -1}));
}

}  // namespace
