/*
 * Tests the fake dialog layer. DialogBoxParamW builds a dialog from the template table, sends
 * WM_INITDIALOG with the init parameter, then runs the script registered for that dialog id
 * through FakeDialogs::Script; the script's FakeDialogView actions reach the procedure as
 * WM_COMMAND or WM_NOTIFY, as real controls would. RecordingProc logs each such message into
 * g_seen, hands it to the per-test g_onMessage hook, and ends the dialog on IDOK or IDCANCEL. The
 * fixture resets both globals around each test, and the last test checks the template table
 * directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/dialog_fake.h"
#include "platform/win32/windows.h"

namespace {

using sw::ui::FakeDialogs;
using sw::ui::FakeDialogView;

// What the procedure under test saw, and how it answers.
struct Seen {
  UINT msg;
  // Control id, or 0 for WM_INITDIALOG.
  int id;
  // Notification code, or the init parameter for WM_INITDIALOG.
  int code;
  bool fromControl;  // lParam / hwndFrom is the control's handle
};
std::vector<Seen> g_seen;
// Per-test hook, run after the message is logged; tests use it to fill controls and to read their
// state.
std::function<void(HWND, UINT, WPARAM, LPARAM)> g_onMessage;

INT_PTR RecordingProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  // The init parameter goes into code so tests can check that it arrived.
  if (msg == WM_INITDIALOG) g_seen.push_back({msg, 0, static_cast<int>(lp), false});
  // A command is logged with its id, its notification code, and whether lParam is that control's
  // handle, as it would be from a real control.
  if (msg == WM_COMMAND)
    g_seen.push_back({msg, LOWORD(wp), HIWORD(wp),
                      reinterpret_cast<HWND>(lp) == GetDlgItem(dlg, LOWORD(wp))});
  // For a notice, both the sender's handle and wParam must match idFrom.
  if (msg == WM_NOTIFY) {
    auto* hdr = reinterpret_cast<NMHDR*>(lp);
    g_seen.push_back({msg, static_cast<int>(hdr->idFrom), static_cast<int>(hdr->code),
                      hdr->hwndFrom == GetDlgItem(dlg, static_cast<int>(hdr->idFrom)) &&
                          wp == hdr->idFrom});
  }
  if (g_onMessage) g_onMessage(dlg, msg, wp, lp);
  // Ending here lets a script close the dialog by clicking OK or Cancel.
  if (msg == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) EndDialog(dlg, LOWORD(wp));
  return TRUE;
}

class FakeDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    g_seen.clear();
    g_onMessage = nullptr;
  }
  // The hooks capture test locals by reference, so they are dropped before those locals go away.
  void TearDown() override { g_onMessage = nullptr; }
  INT_PTR Run(int id, LPARAM init = 0, HWND owner = nullptr) {
    return DialogBoxParamW(nullptr, MAKEINTRESOURCEW(id), owner, RecordingProc, init);
  }
  // Scripts registered here apply to the dialogs this test opens.
  FakeDialogs fakes_;
};

TEST_F(FakeDialog, InitComesFirstThenCommandsInOrderUntilEndDialog) {
  int selectionSeen = -2;
  g_onMessage = [&](HWND dlg, UINT msg, WPARAM wp, LPARAM) {
    if (msg == WM_INITDIALOG)
      for (const char16_t* s : {u"Stretch", u"Fit", u"Fill"})
        SendDlgItemMessageW(dlg, 1023, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    if (msg == WM_COMMAND && wp == MAKEWPARAM(1023, CBN_SELCHANGE))
      selectionSeen = static_cast<int>(SendDlgItemMessageW(dlg, 1023, CB_GETCURSEL, 0, 0));
  };
  // Index 3 is past the three items, so it is refused and sends no notice; the log shows only one
  // CBN_SELCHANGE.
  fakes_.Script(106, [](FakeDialogView& d) {
    EXPECT_TRUE(d.Click(1006));
    EXPECT_TRUE(d.SelectComboItem(1023, 2));
    EXPECT_FALSE(d.SelectComboItem(1023, 3));
    EXPECT_TRUE(d.Click(1017));
    EXPECT_TRUE(d.Click(IDOK));
    EXPECT_TRUE(d.ended());
  });
  // 77 travels as the init parameter and shows up as the first entry's code.
  EXPECT_EQ(Run(106, 77), IDOK);
  const std::vector<std::tuple<UINT, int, int>> want = {
      {WM_INITDIALOG, 0, 77},         {WM_COMMAND, 1006, BN_CLICKED},
      {WM_COMMAND, 1023, CBN_SELCHANGE}, {WM_COMMAND, 1017, BN_CLICKED},
      {WM_COMMAND, IDOK, BN_CLICKED}};
  ASSERT_EQ(g_seen.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(std::tuple(g_seen[i].msg, g_seen[i].id, g_seen[i].code), want[i]) << i;
    if (g_seen[i].msg == WM_COMMAND) {
      EXPECT_TRUE(g_seen[i].fromControl) << i;
    }
  }
  // The selection is already updated when the notice arrives.
  EXPECT_EQ(selectionSeen, 2);
}

TEST_F(FakeDialog, ClosingEnterAndEndingEarlyGiveTheirResults) {
  // Closed without a script: the close box sends IDCANCEL.
  EXPECT_EQ(Run(2214), IDCANCEL);
  ASSERT_EQ(g_seen.size(), 2u);
  EXPECT_EQ(g_seen[1].id, IDCANCEL);

  fakes_.Script(2214, [](FakeDialogView& d) { d.PressEnter(); });
  EXPECT_EQ(Run(2214), IDOK);

  // EndDialog during WM_INITDIALOG: the dialog never runs.
  bool ran = false;
  fakes_.Script(2214, [&](FakeDialogView&) { ran = true; });
  g_onMessage = [](HWND dlg, UINT msg, WPARAM, LPARAM) {
    if (msg == WM_INITDIALOG) EndDialog(dlg, 42);
  };
  // Ending from WM_INITDIALOG returns 42 without the script ever running.
  EXPECT_EQ(Run(2214), 42);
  EXPECT_FALSE(ran);

  // A procedure that never ends its dialog does not hang it.
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(2214), nullptr,
                            [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0),
            -1);
  // 999 has no template, so the run fails with -1.
  EXPECT_EQ(Run(999), -1);
  // Ending a handle that names no open dialog fails.
  EXPECT_FALSE(EndDialog(reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x7E001000)), 1));
}

TEST_F(FakeDialog, NestedDialogIsOwnedByItsCaller) {
  HWND settings = nullptr;
  HWND ownerSeen = nullptr;
  g_onMessage = [&](HWND dlg, UINT msg, WPARAM wp, LPARAM) {
    // The guard keeps the outer dialog's handle, since the nested one also gets WM_INITDIALOG.
    if (msg == WM_INITDIALOG && !settings) settings = dlg;
    if (msg == WM_COMMAND && LOWORD(wp) == 1007) {
      // Opening from within the command handler makes the outer dialog the owner.
      EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(2214), dlg, RecordingProc, 0), IDOK);
    }
  };
  fakes_.Script(106, [](FakeDialogView& d) { d.Click(1007); });
  fakes_.Script(2214, [&](FakeDialogView& d) {
    ownerSeen = d.owner();
    d.Click(IDOK);
  });
  // The outer script clicks 1007 and stops without closing, so the dialog ends with IDCANCEL.
  EXPECT_EQ(Run(106), IDCANCEL);
  EXPECT_EQ(fakes_.opened(), (std::vector<int>{106, 2214}));
  EXPECT_EQ(ownerSeen, settings);
  // Once its dialog has ended, the saved handle is no longer valid.
  EXPECT_FALSE(IsDialogHandle(settings)) << "handles die with their dialog";
}

TEST_F(FakeDialog, ComboItemsCarryTheirDataAndSelection) {
  g_onMessage = [](HWND dlg, UINT msg, WPARAM, LPARAM) {
    if (msg != WM_INITDIALOG) return;
    HWND combo = GetDlgItem(dlg, 2011);
    ASSERT_TRUE(combo);
    // The first string lands at index 0, and the loop's strings follow at 1 to 3.
    EXPECT_EQ(SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Automatic")), 0);
    EXPECT_EQ(SendMessageW(combo, CB_SETITEMDATA, 0, -1), TRUE);
    // 0, 7 and the largest 32-bit value check that item data is kept whole.
    const LPARAM data[] = {0, 7, static_cast<LPARAM>(0x7FFFFFFF)};
    for (LPARAM d : data) {
      LRESULT i = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"mode"));
      EXPECT_NE(SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(i), d), CB_ERR);
    }
    EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 0, 0), -1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, i + 1, 0), data[i]);
    // An index at or past the count gives CB_ERR for both reading and writing.
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 4, 0), CB_ERR);
    EXPECT_EQ(SendMessageW(combo, CB_SETITEMDATA, 9, 5), CB_ERR);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 3, 0), 3);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 3);
    // An out-of-range selection fails and leaves nothing selected.
    EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 4, 0), CB_ERR);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(SendMessageW(combo, CB_RESETCONTENT, 0, 0), CB_OKAY);
    EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 0, 0), CB_ERR);
  };
  // Dialog 200 has no script, so it ends with IDCANCEL after init.
  EXPECT_EQ(Run(200), IDCANCEL);
}

TEST_F(FakeDialog, TrackbarKeepsItsRangeAndPosition) {
  int stored = -1;
  g_onMessage = [&](HWND dlg, UINT msg, WPARAM wp, LPARAM) {
    if (msg == WM_INITDIALOG) {
      SendDlgItemMessageW(dlg, 1021, TBM_SETTICFREQ, 10, 0);
      SendDlgItemMessageW(dlg, 1021, TBM_SETRANGE, TRUE, MAKELONG(0, 100));
      // The trackbar is stored inverted: a value of 30 sits at position 100 - 30 = 70.
      SendDlgItemMessageW(dlg, 1021, TBM_SETPOS, TRUE, 100 - 30);
      EXPECT_EQ(SendDlgItemMessageW(dlg, 1021, TBM_GETPOS, 0, 0), 70);
      // 150 is clamped to the range maximum, 100.
      SendDlgItemMessageW(dlg, 1021, TBM_SETPOS, TRUE, 150);
      EXPECT_EQ(SendDlgItemMessageW(dlg, 1021, TBM_GETPOS, 0, 0), 100);
      SendDlgItemMessageW(dlg, 1021, TBM_SETPOS, TRUE, 70);
      // The balance bar is not part of this dialog.
      SendDlgItemMessageW(dlg, 1002, TBM_SETPOS, TRUE, 50);
      CheckDlgButton(dlg, 1022, BST_CHECKED);
    }
    if (msg == WM_COMMAND && LOWORD(wp) == IDOK) {
      // Undoes the inversion; the script's drag to 100 gives 100 - 100 = 0.
      stored = 100 - static_cast<int>(SendDlgItemMessageW(dlg, 1021, TBM_GETPOS, 0, 0));
      EXPECT_EQ(SendDlgItemMessageW(dlg, 1002, TBM_GETPOS, 0, 0), 0);
      EXPECT_EQ(SendMessageW(GetDlgItem(dlg, 1022), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    }
  };
  fakes_.Script(2214, [](FakeDialogView& d) {
    EXPECT_EQ(d.TrackbarPos(1021), 70);
    EXPECT_EQ(d.TrackbarMin(1021), 0);
    EXPECT_EQ(d.TrackbarMax(1021), 100);
    EXPECT_EQ(d.ticFrequency(1021), 10);
    EXPECT_EQ(d.Check(1022), BST_CHECKED);
    // 500 clamps to the maximum; moving sends no message, so only the OK handler sees the new
    // position.
    EXPECT_TRUE(d.MoveTrackbar(1021, 500));  // dragged to the bottom: silent
    // Clicking the checked box unchecks it, as the OK handler confirms.
    EXPECT_TRUE(d.Click(1022));
    d.Click(IDOK);
  });
  EXPECT_EQ(Run(2214), IDOK);
  EXPECT_EQ(stored, 0);
}

TEST_F(FakeDialog, TabSwitchesNotifyWithTheNewSelection) {
  int focusSeen = -2;
  g_onMessage = [&](HWND dlg, UINT msg, WPARAM, LPARAM) {
    if (msg == WM_INITDIALOG) {
      WCHAR templ[100];
      // The template text is 10 characters long, counted without the terminator.
      EXPECT_EQ(GetDlgItemTextW(dlg, 2001, templ, 100), 10u);
      EXPECT_EQ(std::u16string(templ), u"Monitor %d");
      HWND tabs = GetDlgItem(dlg, 2000);
      // With no tabs there is no selection.
      EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), -1);
      for (int i = 0; i < 3; ++i) {
        std::u16string name = u"Monitor " + std::u16string(1, u'1' + i);
        TCITEMW item{};
        item.mask = TCIF_TEXT | TCIF_IMAGE;
        item.iImage = -1;
        item.pszText = name.data();
        EXPECT_EQ(SendMessageW(tabs, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item)), i);
      }
      // Inserting the first tab selects it.
      EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 0);
    }
    // By the time the notice arrives, the focus has already moved to the new tab.
    if (msg == WM_NOTIFY)
      focusSeen = static_cast<int>(SendDlgItemMessageW(dlg, 2000, TCM_GETCURFOCUS, 0, 0));
  };
  fakes_.Script(201, [](FakeDialogView& d) {
    EXPECT_EQ(d.TabCount(2000), 3);
    EXPECT_EQ(d.TabText(2000, 2), u"Monitor 3");
    EXPECT_TRUE(d.SelectTab(2000, 2));
    // Index 3 is past the three tabs, so the next call is refused.
    EXPECT_TRUE(d.SelectTab(2000, 2));  // already selected: no notice
    EXPECT_FALSE(d.SelectTab(2000, 3));
  });
  EXPECT_EQ(Run(201), IDCANCEL);
  // The log holds init, the single TCN_SELCHANGE notice, and the closing IDCANCEL.
  ASSERT_EQ(g_seen.size(), 3u);
  EXPECT_EQ(g_seen[1].msg, WM_NOTIFY);
  EXPECT_EQ(g_seen[1].id, 2000);
  EXPECT_EQ(static_cast<UINT>(g_seen[1].code), TCN_SELCHANGE);
  EXPECT_TRUE(g_seen[1].fromControl);
  EXPECT_EQ(focusSeen, 2);
}

TEST_F(FakeDialog, ControlStateTextAndEnabling) {
  g_onMessage = [](HWND dlg, UINT msg, WPARAM, LPARAM) {
    if (msg != WM_INITDIALOG) return;
    EXPECT_TRUE(SetWindowTextW(dlg, u"Vivarell"));
    EXPECT_TRUE(SetDlgItemTextW(dlg, 2002, u"Adapter"));
    // Dialog 201 has no control 1002, so setting its text fails.
    EXPECT_FALSE(SetDlgItemTextW(dlg, 1002, u"x"));
    // EnableWindow reports the previous state: FALSE while the control was enabled, TRUE once it
    // is already disabled.
    EXPECT_EQ(EnableWindow(GetDlgItem(dlg, 2005), FALSE), FALSE);
    EXPECT_EQ(EnableWindow(GetDlgItem(dlg, 2005), FALSE), TRUE);
    CheckRadioButton(dlg, 2007, 2008, 2007);
    WCHAR buf[8] = u"junk";
    // A missing control yields 0 characters and an emptied buffer.
    EXPECT_EQ(GetDlgItemTextW(dlg, 1002, buf, 8), 0u);
    EXPECT_EQ(buf[0], 0);
    // A 5-slot buffer holds 4 characters plus the terminator.
    EXPECT_EQ(GetDlgItemTextW(dlg, 2012, buf, 5), 4u) << "truncated to the buffer";
    EXPECT_EQ(std::u16string(buf), u"Auto");
    EXPECT_EQ(GetDlgItem(dlg, 1002), nullptr);
    // A message sent to a null handle answers 0.
    EXPECT_EQ(SendMessageW(GetDlgItem(dlg, 1002), BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(GetDlgCtrlID(GetDlgItem(dlg, 2015)), 2015);
  };
  fakes_.Script(201, [](FakeDialogView& d) {
    EXPECT_EQ(d.Title(), u"Vivarell");
    EXPECT_EQ(d.Text(2002), u"Adapter");
    EXPECT_FALSE(d.Click(2005)) << "disabled";
    // Hidden or disabled controls refuse clicks and send nothing to the procedure.
    EXPECT_FALSE(d.Click(2012)) << "hidden";
    EXPECT_EQ(d.Check(2007), BST_CHECKED);
    // Clicking the other radio of the group moves the check to it.
    EXPECT_TRUE(d.Click(2008));
    EXPECT_EQ(d.Check(2007), BST_UNCHECKED) << "radios of a group exclude each other";
    EXPECT_TRUE(d.Click(2015));
    // A checkbox toggles on each click, so two clicks leave it unchecked.
    EXPECT_TRUE(d.Click(2015));
    EXPECT_EQ(d.Check(2015), BST_UNCHECKED);
  });
  EXPECT_EQ(Run(201), IDCANCEL);
  std::vector<int> clicked;
  for (const Seen& s : g_seen)
    if (s.msg == WM_COMMAND) clicked.push_back(s.id);
  // Only accepted clicks reach the procedure, followed by the IDCANCEL that ends the dialog once
  // the script runs out.
  EXPECT_EQ(clicked, (std::vector<int>{2008, 2015, 2015, IDCANCEL}));
}

TEST(DialogTable, EveryDialogHasItsControls) {
  struct Want { int dialog; std::vector<int> ids; std::vector<int> absent; };
  const Want wants[] = {
      {106, {1, 2, 1006, 1007, 1017, 1023}, {1002, 2000}},
      {2214, {1, 2, 1021, 1022}, {1002}},
      {200, {1, 2, 2002, 2003, 2004, 2005, 2009, 2010, 2011, 2012, 2013, 2016},
       {2000, 2001, 2006, 2007, 2008, 2014, 2015}},
      {201, {1, 2, 2000, 2001, 2002, 2003, 2004, 2005, 2006, 2007, 2008, 2009, 2010, 2011, 2012,
             2013, 2014, 2015, 2016}, {}},
  };
  for (const Want& w : wants) {
    const sw::ui::DialogTemplate* d = sw::ui::FindDialogTemplate(w.dialog);
    ASSERT_TRUE(d) << w.dialog;
    // IndexOf is negative for an id the template lacks; ids 1 and 2 are IDOK and IDCANCEL.
    for (int id : w.ids) EXPECT_GE(d->IndexOf(id), 0) << w.dialog << " lacks " << id;
    for (int id : w.absent) EXPECT_LT(d->IndexOf(id), 0) << w.dialog << " has " << id;
  }
  const sw::ui::DialogTemplate* d201 = sw::ui::FindDialogTemplate(201);
  // Control texts are compared exactly, including the mnemonic ampersand and the format
  // specifiers.
  EXPECT_EQ(d201->controls[d201->IndexOf(2005)].text,
            u"&Disable hardware 3D rendering on this monitor");
  EXPECT_EQ(d201->controls[d201->IndexOf(2016)].text, u"%d by %d, %d bit color");
}

}  // namespace
