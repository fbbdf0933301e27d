// The settings dialog of settings mode: picture position, the sound dialog, the display
// settings it saves or drops, and the web page button.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "host/OpenUrlInBrowser.h"
#include "host/SettingsDialogs.h"
#include "platform/ui/dialog_fake.h"
#include "platform/win32/registry_file.h"
#include "platform/win32/text.h"
#include "tests/host/settings/settings_fixture.h"
#include "tests/support/patience.h"
#include "tests/support/unprivileged.h"

namespace settings_test {
namespace {

using sw::ui::FakeDialogs;
using sw::ui::FakeDialogView;

class AppSettingsDialog : public SettingsStore {
 protected:
  // Copies nine char16_t units: the eight letters of the title and its terminating zero.
  AppSettingsDialog() { std::copy_n(u"Vivarell", 9, saver.windowTitle); }
  SettingsSaver saver;
  // Declared after saver, so saver is already constructed when dialogs is initialised from it.
  SettingsDialogs dialogs{saver};
  // Scripts registered here run when the dialog with that number opens, and opened() lists those
  // dialogs in order.
  FakeDialogs fakes;
};

TEST_F(AppSettingsDialog, WithNothingStoredShowsDefaultsAndWritesTheDisplayValuesOnOpening) {
  saver.AddMonitor();
  std::u16string title;
  std::vector<std::u16string> positions;
  int position = -1;
  bool keyWhileOpen = false;
  // The script runs while dialog 106 is open, so keyWhileOpen shows what has been written before
  // the user closes it.
  fakes.Script(106, [&](FakeDialogView& v) {
    title = v.Title();
    for (int i = 0; i < v.ComboCount(1023); ++i) positions.push_back(v.ComboText(1023, i));
    position = v.ComboSelection(1023);
    // The display values of monitor 1 exist while the dialog is open, although nothing was stored
    // beforehand.
    keyWhileOpen = GetDword(ScreenKey(1), u"Width").has_value();
    v.Click(1007);
    v.Click(2);
  });
  int volumePos = -1, rangeMin = -1, rangeMax = -1, ticks = -1;
  UINT mute = 7;
  fakes.Script(2214, [&](FakeDialogView& v) {
    volumePos = v.TrackbarPos(1021);
    rangeMin = v.TrackbarMin(1021);
    rangeMax = v.TrackbarMax(1021);
    ticks = v.ticFrequency(1021);
    mute = v.Check(1022);
    v.Click(2);
  });
  // Both scripts end with a click on 2 (IDCANCEL), so the whole dialog returns IDCANCEL.
  EXPECT_EQ(dialogs.ShowSettingsDialog(), IDCANCEL);
  EXPECT_EQ(fakes.opened(), (std::vector<int>{106, 2214}));
  EXPECT_EQ(title, u"Vivarell");
  EXPECT_EQ(positions, (std::vector<std::u16string>{u"Stretch", u"Fit", u"Fill"}));
  // With nothing stored, selection 2 (the third item, Fill) is shown.
  EXPECT_EQ(position, 2);
  EXPECT_TRUE(keyWhileOpen);
  EXPECT_EQ(volumePos, 0);  // top of the bar: full volume
  EXPECT_EQ(rangeMin, 0);
  EXPECT_EQ(rangeMax, 100);
  EXPECT_EQ(ticks, 10);
  EXPECT_EQ(mute, BST_UNCHECKED);
  // Cancel stores none of the application's values.
  for (const char16_t* name : {kPicPosValue, kSoundVolumeValue, kSoundBalanceValue, kMuteSoundValue, u"Path", u"URL1"})
    EXPECT_FALSE(GetValue(kKey, name)) << std::string(name, name + std::char_traits<char16_t>::length(name));
}

// Stored values as the dialogs show them; values out of range are brought into range.
TEST_F(AppSettingsDialog, StoredValuesAreShownClamped) {
  // The bar shows the volume inverted: volume 30 gives position 70, volume 100 gives 0, and 250 is
  // clamped and also gives 0. The huge last value shows as 100, which is silence. Picture
  // positions 7 and 0xFFFFFFFF both show item 2, and any nonzero mute value shows as checked.
  struct Case {
    DWORD picPos, volume, mute;
    int shownPosition, barPos;
    UINT muteShown;
  } cases[] = {
      {0, 30, 1, 0, 70, BST_CHECKED},
      {1, 100, 0, 1, 0, BST_UNCHECKED},
      {7, 250, 5, 2, 0, BST_CHECKED},
      {0xFFFFFFFF, 0xFFFFFFFB, 0, 2, 100, BST_UNCHECKED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "PicPos " << c.picPos << " volume " << c.volume);
    ForgetPicturePosition();
    SetDword(kKey, kPicPosValue, c.picPos);
    SetDword(kKey, kSoundVolumeValue, c.volume);
    SetDword(kKey, kMuteSoundValue, c.mute);
    int position = -1, barPos = -1;
    UINT mute = 9;
    fakes.Script(106, [&](FakeDialogView& v) {
      position = v.ComboSelection(1023);
      v.Click(1007);
      v.Click(2);
    });
    fakes.Script(2214, [&](FakeDialogView& v) {
      barPos = v.TrackbarPos(1021);
      mute = v.Check(1022);
      v.Click(2);
    });
    dialogs.ShowSettingsDialog();
    EXPECT_EQ(position, c.shownPosition);
    EXPECT_EQ(barPos, c.barPos);
    EXPECT_EQ(mute, c.muteShown);
    // Only showing and cancelling must leave the stored value as it is, so 7 stays 7.
    EXPECT_EQ(GetDword(kKey, kPicPosValue), c.picPos);  // nothing rewritten
  }
}

TEST_F(AppSettingsDialog, SoundOkStoresVolumeAndMuteAndLeavesTheBalance) {
  SetDword(kKey, kSoundVolumeValue, 40);
  SetDword(kKey, kSoundBalanceValue, 20);
  fakes.Script(106, [&](FakeDialogView& v) {
    v.Click(1007);
    v.Click(1007);
    v.Click(2);
  });
  // The sound dialog opens twice, once for each click on 1007, and round picks the script for each
  // opening.
  int round = 0;
  fakes.Script(2214, [&](FakeDialogView& v) {
    if (round++ == 0) {
      // Position 100 is volume 0, so OK stores volume 0 and mute 1.
      v.MoveTrackbar(1021, 100);  // the bottom: silent
      v.Click(1022);
      v.Click(1);
    } else {
      v.MoveTrackbar(1021, 25);
      v.Click(1022);
      v.Click(2);  // cancelled: stored values stay
    }
  });
  dialogs.ShowSettingsDialog();
  EXPECT_EQ(GetDword(kKey, kSoundVolumeValue), 0u);
  EXPECT_EQ(GetDword(kKey, kMuteSoundValue), 1u);
  // The balance has no control in this dialog and must survive the save.
  EXPECT_EQ(GetDword(kKey, kSoundBalanceValue), 20u);
}

TEST_F(AppSettingsDialog, OkStoresThePictureAndTheDisplayEdits) {
  AdapterRecord* a = saver.AddMonitor();
  fakes.Script(106, [&](FakeDialogView& v) {
    // Item 1 is Fit, so OK stores 1.
    v.SelectComboItem(1023, 1);
    v.Click(1006);
    v.Click(1);
  });
  fakes.Script(200, [&](FakeDialogView& v) {
    v.SelectComboItem(2011, 2);  // 800x600, 16 bit
    v.Click(1);
  });
  EXPECT_EQ(dialogs.ShowSettingsDialog(), IDOK);
  EXPECT_EQ(fakes.opened(), (std::vector<int>{106, 200}));
  EXPECT_EQ(GetDword(kKey, kPicPosValue), 1u);
  EXPECT_EQ(GetPicturePosition(), 1);
  EXPECT_EQ(GetDword(ScreenKey(1), u"Width"), 800u);
  // The 16-bit colour entry is stored as the R5G6B5 format value.
  EXPECT_EQ(GetDword(ScreenKey(1), u"Format"), static_cast<DWORD>(D3DFMT_R5G6B5));
  EXPECT_EQ(a->storedWidth, 800u);
  // The extra settings of this program are never stored.
  for (const char16_t* name : {u"Path", u"URL1", u"file_path"}) EXPECT_FALSE(GetValue(kKey, name));
}

TEST_F(AppSettingsDialog, CancelDropsTheDisplayEditsAndThePicture) {
  AdapterRecord* a = saver.AddMonitor();
  SetDword(ScreenKey(1), u"Width", 640);
  SetDword(ScreenKey(1), u"Height", 480);
  SetDword(ScreenKey(1), u"Format", D3DFMT_X8R8G8B8);
  // Loads the stored 640x480 mode into the adapter record, so the dialog starts from it.
  dialogs.LoadSettings();
  ASSERT_EQ(a->storedWidth, 640u);
  fakes.Script(106, [&](FakeDialogView& v) {
    v.SelectComboItem(1023, 0);
    v.Click(1006);
    v.Click(2);
  });
  fakes.Script(200, [&](FakeDialogView& v) {
    v.SelectComboItem(2011, 4);  // kept by the display dialog's OK ...
    v.Click(1);
  });
  // The Cancel of the outer dialog also undoes edits that the inner display dialog accepted, in
  // the record and in the store.
  EXPECT_EQ(dialogs.ShowSettingsDialog(), IDCANCEL);
  // ... and dropped by the settings dialog's Cancel.
  EXPECT_EQ(a->storedWidth, 640u);
  EXPECT_EQ(a->storedFormat, D3DFMT_X8R8G8B8);
  EXPECT_EQ(GetDword(ScreenKey(1), u"Width"), 640u);
  EXPECT_FALSE(GetValue(kKey, kPicPosValue));
  // With nothing stored, the picture position reads as 2.
  EXPECT_EQ(GetPicturePosition(), 2);
}

// The settings as stored in a folder the user may read but not write: the dialog shows
// them (Fit, volume 30), as a store that can be written would.
TEST_F(AppSettingsDialog, AStoreThatCannotBeWrittenIsStillShown) {
  SetDword(kKey, kPicPosValue, 1);
  SetDword(kKey, kSoundVolumeValue, 30);
  namespace fs = std::filesystem;
  // Read and traverse for everyone; write is added only where it is needed.
  constexpr auto kReadable = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
  // The root stays writable by its owner, while the settings folder becomes read-only.
  fs::permissions(root_, kReadable | fs::perms::owner_write);
  fs::permissions(root_ + "/sceneweaver", kReadable);
  // Each stored file is made readable by others, so the unprivileged run can still read it.
  for (const auto& entry : fs::directory_iterator(root_ + "/sceneweaver"))
    fs::permissions(entry.path(), fs::perms::others_read, fs::perm_options::add);
  const int result = RunUnprivileged([&] {
    int position = -1, volumePos = -1;
    fakes.Script(106, [&](FakeDialogView& v) {
      position = v.ComboSelection(1023);
      v.Click(1007);
      v.Click(2);
    });
    fakes.Script(2214, [&](FakeDialogView& v) {
      volumePos = v.TrackbarPos(1021);
      v.Click(2);
    });
    dialogs.ShowSettingsDialog();
    // The result is a bit mask: bit 0 set if the position was not Fit (1), and bit 1 set if the
    // bar was not at 70 (volume 30). Zero means both were shown.
    return (position == 1 ? 0 : 1) | (volumePos == 70 ? 0 : 2);
  });
  // Gives the owner full access again, so the folder can be written and removed afterwards.
  fs::permissions(root_ + "/sceneweaver", fs::perms::owner_all);
  EXPECT_EQ(result, 0) << "1: the picture position, 2: the volume was not the stored one";
}

// Every store write fails as if the disk were full.
ssize_t FailingWrite(int, const void*, std::size_t) {
  errno = ENOSPC;
  return -1;
}

// OK in either dialog with a store that cannot be saved: one message box, owned by the
// dialog, names the file and the reason; the file stays as it was.
TEST_F(AppSettingsDialog, ASaveThatFailsIsReportedOnceAndKeepsTheStoredFile) {
  saver.AddMonitor();
  SetDword(kKey, kPicPosValue, 1);
  const std::string file = root_ + "/sceneweaver/settings.conf";
  std::vector<MessageBoxRecord> boxes;
  SetMessageBoxRecorder([&](const MessageBoxRecord& box) {
    boxes.push_back(box);
    return IDOK;
  });
  // Every store write goes through FailingWrite until it is reset below; the reset comes before
  // the ASSERT, so an early return cannot leave it installed.
  registry_store::SetStoreWriteForTesting(FailingWrite);
  // A byte copy of the file from before the dialog, compared at the end to show that the failed
  // saves left it as it was.
  const std::string before = [&] {
    std::ifstream in(file);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }();
  HWND settingsDialog = nullptr;
  fakes.Script(106, [&](FakeDialogView& v) {
    v.Click(1007);
    v.SelectComboItem(1023, 0);
    v.Click(1);
  });
  fakes.Script(2214, [&](FakeDialogView& v) {
    // The sound dialog's owner is the settings dialog, which tells the two message boxes apart.
    settingsDialog = v.owner();
    v.MoveTrackbar(1021, 50);
    v.Click(1);
  });
  EXPECT_FALSE(dialogs.saveFailed());
  dialogs.ShowSettingsDialog();
  registry_store::SetStoreWriteForTesting(nullptr);
  SetMessageBoxRecorder(nullptr);

  EXPECT_TRUE(dialogs.saveFailed());
  // One box for the OK in the sound dialog and one for the OK in the settings dialog.
  ASSERT_EQ(boxes.size(), 2u);
  // The sound dialog's box first, over it; then the settings dialog's.
  EXPECT_NE(boxes[0].owner, nullptr);
  EXPECT_NE(boxes[0].owner, settingsDialog);
  EXPECT_EQ(boxes[1].owner, settingsDialog);
  for (const MessageBoxRecord& box : boxes) {
    // Each text must contain the file path, a colon and space, and the system's text for ENOSPC.
    EXPECT_NE(box.text.find(Utf8ToUtf16(file + ": " + std::strerror(ENOSPC))), std::u16string::npos)
        << Utf16ToUtf8(box.text);
    EXPECT_EQ(box.type & MB_ICONMASK, MB_ICONERROR);
    EXPECT_EQ(box.caption, u"Vivarell");
  }
  std::ifstream in(file);
  std::stringstream after;
  after << in.rdbuf();
  EXPECT_EQ(after.str(), before);
  EXPECT_EQ(GetDword(kKey, kPicPosValue), 1u);
}

// A quoted "%1" is replaced where it stands. An unquoted %1 is left alone and the address is
// appended after a space. A command with no placeholder also gets the address appended. The
// address itself contains %1, %s and %d, and it appears unchanged, so inserted text is never
// substituted again.
TEST(BrowserCommand, TheAddressTakesTheQuotedPlaceholderOrFollowsTheCommand) {
  const std::u16string address = u"https://example.invalid/a?b=%1&c=%s%d";
  struct Case {
    std::u16string command, expected;
  } cases[] = {
      {u"xdg-open \"%1\"", u"xdg-open \"" + address + u"\""},
      {u"browser -new \"%1\" --flag", u"browser -new \"" + address + u"\" --flag"},
      {u"browser %1", u"browser %1 " + address},
      {u"browser", u"browser " + address},
  };
  for (const Case& c : cases) EXPECT_EQ(BrowserCommandLine(c.command, address), c.expected);
}

TEST_F(AppSettingsDialog, WebsiteRunsTheBrowserCommandWithTheAddress) {
  // A stand-in for xdg-open that records its arguments.
  const std::string bin = root_ + "/bin", out = root_ + "/opened";
  // mkdir fails if the folder already exists, so the fixture root must be fresh.
  ASSERT_EQ(mkdir(bin.c_str(), 0700), 0);
  {
    std::ofstream script(bin + "/xdg-open");
    // The script writes to a .tmp file and then renames it, so the poll below never reads a
    // half-written file; each argument is followed by '|'.
    script << "#!/bin/sh\nprintf '%s|' \"$@\" > " << out << ".tmp && mv " << out << ".tmp " << out << "\n";
  }
  ASSERT_EQ(chmod((bin + "/xdg-open").c_str(), 0700), 0);
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  // Prepended, so this script is found before any other xdg-open on PATH.
  setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
  fakes.Script(106, [&](FakeDialogView& v) {
    v.Click(1017);
    v.Click(2);
  });
  dialogs.ShowSettingsDialog();
  setenv("PATH", oldPath.c_str(), 1);
  std::string opened;
  // The browser command may still be running after the dialog returns, so the test polls until the
  // file has content.
  sw_test::WaitUntil([&] {
    std::ifstream in(out);
    std::stringstream ss;
    ss << in.rdbuf();
    opened = ss.str();
    return !opened.empty();
  });
  const std::u16string address = kWebsiteAddress;
  // Exactly one argument is expected: the full address followed by its separator.
  EXPECT_EQ(opened, std::string(address.begin(), address.end()) + "|");
  EXPECT_NE(opened.find("?utm_source=screensaver&utm_medium=website&utm_campaign=customer_content&utm_nooverride=1"),
            std::string::npos);
}

// A value stored under the right name with another type (text, or four binary bytes)
// is not a number: the reader keeps its default.
TEST_F(AppSettingsDialog, ValuesOfAnotherTypeReadAsTheDefault) {
  // sizeof(text) includes the terminator: three char16_t units, six bytes.
  const char16_t text[] = u"40";
  const BYTE bytes[4] = {40, 0, 0, 0};
  SetValue(kKey, kSoundVolumeValue, REG_SZ, text, sizeof(text));
  SetValue(kKey, kMuteSoundValue, REG_BINARY, bytes, sizeof(bytes));
  // A string volume and a binary mute read as the defaults, volume 100 and mute 0, while the DWORD
  // written next is read as 40.
  EXPECT_EQ(ReadSoundVolume(), 100);
  EXPECT_EQ(ReadMuteSound(), 0);
  SetDword(kKey, kSoundVolumeValue, 40);
  EXPECT_EQ(ReadSoundVolume(), 40);
}

}  // namespace
}  // namespace settings_test
