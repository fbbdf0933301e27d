// The per-monitor display settings: reading and writing them, and the display settings
// dialogs worked through the in-memory dialog views.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/dialog_fake.h"
#include "platform/win32/resource.h"
#include "tests/host/settings/settings_fixture.h"

namespace settings_test {
namespace {

using sw::ui::FakeDialogs;
using sw::ui::FakeDialogView;

// The buffer is zeroed, so a missing resource gives an empty string.
std::u16string StringText(UINT id) {
  WCHAR buffer[600] = {};
  LoadStringW(nullptr, id, buffer, 600);
  return buffer;
}

class DisplaySettings : public SettingsStore {
 protected:
  // Each call opens kKey, hands it over and closes it, so every read or write sees the store as it
  // is at that moment.
  void Read() {
    HKEY key = OpenKey(kKey);
    saver.ReadDisplaySettings(key);
    RegCloseKey(key);
  }
  void Write() {
    HKEY key = OpenKey(kKey);
    saver.WriteDisplaySettings(key);
    RegCloseKey(key);
  }
  SettingsSaver saver;
};

TEST_F(DisplaySettings, WriteThenReadGivesTheSameValuesPerMonitor) {
  AdapterRecord* a = saver.AddMonitor();
  // The monitor with no adapter gets no key, but monitor numbers still count it.
  saver.AddMonitor(false);  // no adapter: no key, but its number is counted
  AdapterRecord* c = saver.AddMonitor();
  a->leaveBlack = true;
  a->storedWidth = 800;
  a->storedHeight = 600;
  a->storedFormat = D3DFMT_X8R8G8B8;
  c->disableHardware = true;
  saver.allScreensSame = true;
  Write();

  EXPECT_EQ(GetDword(ScreenKey(1), u"Leave Black"), 1u);
  EXPECT_EQ(GetDword(ScreenKey(1), u"Width"), 800u);
  EXPECT_EQ(GetDword(ScreenKey(1), u"Format"), static_cast<DWORD>(D3DFMT_X8R8G8B8));
  EXPECT_FALSE(GetValue(ScreenKey(2), u"Leave Black"));
  // Keys are numbered by monitor, not adapter, so the second adapter, on monitor 3, is stored
  // under ScreenKey(3).
  EXPECT_EQ(GetDword(ScreenKey(3), u"Disable Hardware"), 1u);
  // With no mode chosen, Width is written as 0.
  EXPECT_EQ(GetDword(ScreenKey(3), u"Width"), 0u);
  const auto id = GetValue(ScreenKey(3), u"Adapter ID");
  ASSERT_TRUE(id);
  ASSERT_EQ(id->size(), 16u);
  // The third monitor holds the second adapter, index 1, so its stored identifier is
  // AdapterGuid(1).
  const GUID expected = AdapterGuid(1);
  EXPECT_EQ(std::memcmp(id->data(), &expected, 16), 0);

  // A fresh saver with the same monitor layout reads the values back; adapters[1] is the adapter
  // on monitor 3.
  SettingsSaver fresh;
  fresh.AddMonitor();
  fresh.AddMonitor(false);
  fresh.AddMonitor();
  HKEY key = OpenKey(kKey);
  fresh.ReadDisplaySettings(key);
  RegCloseKey(key);
  EXPECT_TRUE(fresh.allScreensSame);
  EXPECT_TRUE(fresh.adapters[0]->leaveBlack);
  EXPECT_EQ(fresh.adapters[0]->storedWidth, 800u);
  EXPECT_EQ(fresh.adapters[0]->storedHeight, 600u);
  EXPECT_EQ(fresh.adapters[0]->storedFormat, D3DFMT_X8R8G8B8);
  EXPECT_FALSE(fresh.adapters[0]->disableHardware);
  EXPECT_TRUE(fresh.adapters[1]->disableHardware);
  EXPECT_FALSE(fresh.adapters[1]->leaveBlack);
}

// Which stored adapter identifiers let the mode and hardware values through; "Leave
// Black" is read in every case.
TEST_F(DisplaySettings, ModeValuesAreReadOnlyForTheSameAdapter) {
  // modeRead tells whether Disable Hardware, Width, Height and Format are taken from the store for
  // each form of stored identifier.
  const GUID own = AdapterGuid(0), other = AdapterGuid(5), zero{};
  const BYTE shortId[8] = {};
  struct Case {
    const char* name;
    const void* id;  // null: no "Adapter ID" value
    DWORD size;
    DWORD type;
    bool modeRead;
  } cases[] = {
      {"missing", nullptr, 0, REG_BINARY, true},
      {"same adapter", &own, 16, REG_BINARY, true},
      {"all zero", &zero, 16, REG_BINARY, true},
      {"another adapter", &other, 16, REG_BINARY, false},
      {"wrong size", shortId, 8, REG_BINARY, false},
      {"wrong type", &own, 16, REG_SZ, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HKEY screen = OpenKey(ScreenKey(1));
    // Clears what the previous case stored, so the "missing" row really has no identifier.
    RegDeleteValueW(screen, u"Adapter ID");
    RegCloseKey(screen);
    if (c.id) SetValue(ScreenKey(1), u"Adapter ID", c.type, c.id, c.size);
    SetDword(ScreenKey(1), u"Leave Black", 1);
    SetDword(ScreenKey(1), u"Disable Hardware", 1);
    SetDword(ScreenKey(1), u"Width", 1024);
    SetDword(ScreenKey(1), u"Height", 768);
    SetDword(ScreenKey(1), u"Format", D3DFMT_R8G8B8);
    SettingsSaver s;
    s.AddMonitor();
    HKEY key = OpenKey(kKey);
    s.ReadDisplaySettings(key);
    RegCloseKey(key);
    const AdapterRecord& a = *s.adapters[0];
    EXPECT_TRUE(a.leaveBlack);
    EXPECT_EQ(a.disableHardware, c.modeRead);
    // When the mode values are refused, the record keeps 0, 0 and D3DFMT_UNKNOWN.
    EXPECT_EQ(a.storedWidth, c.modeRead ? 1024u : 0u);
    EXPECT_EQ(a.storedHeight, c.modeRead ? 768u : 0u);
    EXPECT_EQ(a.storedFormat, c.modeRead ? D3DFMT_R8G8B8 : D3DFMT_UNKNOWN);
  }
}

TEST_F(DisplaySettings, ValuesOfTheWrongSizeAreIgnoredAndFlagsReadAsZeroOrOne) {
  AdapterRecord* a = saver.AddMonitor();
  const BYTE eight[8] = {1, 0, 0, 0, 0, 0, 0, 0};
  // Eight binary bytes are not a DWORD, so Width keeps 640.
  SetValue(ScreenKey(1), u"Width", REG_BINARY, eight, 8);
  // A four-byte REG_SZ "1" is not a DWORD either, so leaveBlack stays false.
  SetValue(ScreenKey(1), u"Leave Black", REG_SZ, u"1", 4);
  // Any nonzero DWORD reads as true, and Write stores it back as 1; 0xFFFFFFFF for AllScreensSame
  // behaves the same way.
  SetDword(ScreenKey(1), u"Disable Hardware", 7);
  SetDword(kKey, u"AllScreensSame", 0xFFFFFFFF);
  a->storedWidth = 640;
  Read();
  EXPECT_EQ(a->storedWidth, 640u);
  EXPECT_FALSE(a->leaveBlack);
  EXPECT_TRUE(a->disableHardware);
  EXPECT_TRUE(saver.allScreensSame);
  Write();
  EXPECT_EQ(GetDword(ScreenKey(1), u"Disable Hardware"), 1u);
  EXPECT_EQ(GetDword(kKey, u"AllScreensSame"), 1u);
}

// The controls of one monitor, as the dialog shows them.
struct Shown {
  std::u16string name, rendering;
  // The state of the per-monitor controls at the moment of capture.
  bool disableEnabled = false, disableChecked = false;
  bool radiosEnabled = false, nothingChecked = false, saverChecked = false;
  bool modeListEnabled = false;
  std::vector<std::u16string> modes;
  int selected = -1;
};

Shown Capture(const FakeDialogView& v) {
  Shown s;
  s.name = v.Text(2002);
  s.rendering = v.Text(2003);
  s.disableEnabled = v.IsEnabled(2005);
  s.disableChecked = v.Check(2005) == BST_CHECKED;
  // radiosEnabled holds only if all three of 2006, 2007 and 2008 are enabled.
  s.radiosEnabled = v.IsEnabled(2007) && v.IsEnabled(2008) && v.IsEnabled(2006);
  s.nothingChecked = v.Check(2008) == BST_CHECKED;
  s.saverChecked = v.Check(2007) == BST_CHECKED;
  s.modeListEnabled = v.IsEnabled(2011);
  for (int i = 0; i < v.ComboCount(2011); ++i) s.modes.push_back(v.ComboText(2011, i));
  s.selected = v.ComboSelection(2011);
  return s;
}

TEST_F(DisplaySettings, OneAdapterOpensTheSingleDialogWithItsModes) {
  AdapterRecord* a = saver.AddMonitor();
  a->storedWidth = 800;
  a->storedHeight = 600;
  a->storedFormat = D3DFMT_X8R8G8B8;
  FakeDialogs fakes;
  Shown shown;
  bool hasTabs = true;
  fakes.Script(200, [&](FakeDialogView& v) {
    shown = Capture(v);
    // None of 2000, 2007 or 2015 exist in the single-monitor dialog 200.
    hasTabs = v.Has(2000) || v.Has(2007) || v.Has(2015);
    EXPECT_TRUE(v.SelectComboItem(2011, 4));
    v.Click(1);
  });
  saver.ShowDisplaySettingsDialog(nullptr);
  ASSERT_EQ(fakes.opened(), std::vector<int>{200});
  EXPECT_FALSE(hasTabs);
  EXPECT_EQ(shown.name, u"Adapter A");
  EXPECT_EQ(shown.rendering, StringText(2210));
  EXPECT_EQ(shown.modes, (std::vector<std::u16string>{u"Automatic", u"640 by 480, 32 bit color",
                                                      u"800 by 600, 16 bit color", u"800 by 600, 32 bit color",
                                                      u"1024 by 768, 32 bit color"}));
  EXPECT_EQ(shown.selected, 3);  // the stored mode
  EXPECT_TRUE(shown.modeListEnabled);
  // OK writes the mode of item 4 into the record.
  EXPECT_EQ(a->storedWidth, 1024u);
  EXPECT_EQ(a->storedHeight, 768u);
  EXPECT_EQ(a->storedFormat, D3DFMT_R8G8B8);
}

TEST_F(DisplaySettings, AutomaticStoresZeroAndAnUnknownStoredModeSelectsAutomatic) {
  AdapterRecord* a = saver.AddMonitor();
  a->storedWidth = 1280;  // not among the modes
  a->storedHeight = 1024;
  a->storedFormat = D3DFMT_X8R8G8B8;
  FakeDialogs fakes;
  int selected = -1;
  fakes.Script(200, [&](FakeDialogView& v) {
    // 1280x1024 is not listed, so item 0, Automatic, is selected.
    selected = v.ComboSelection(2011);
    v.SelectComboItem(2011, 2);
    // Selecting Automatic last makes OK store zeros and D3DFMT_UNKNOWN.
    v.SelectComboItem(2011, 0);
    v.Click(1);
  });
  saver.ShowDisplaySettingsDialog(nullptr);
  EXPECT_EQ(selected, 0);
  EXPECT_EQ(a->storedWidth, 0u);
  EXPECT_EQ(a->storedHeight, 0u);
  EXPECT_EQ(a->storedFormat, D3DFMT_UNKNOWN);
}

TEST_F(DisplaySettings, SeveralMonitorsGetTabsAndEachTabItsOwnValues) {
  AdapterRecord* a = saver.AddMonitor();
  AdapterRecord* b = saver.AddMonitor();
  // The monitor without an adapter still gets its own tab, the third.
  saver.AddMonitor(false);
  b->leaveBlack = true;
  FakeDialogs fakes;
  std::vector<std::u16string> tabs;
  Shown first, second, third, backToFirst;
  fakes.Script(201, [&](FakeDialogView& v) {
    for (int i = 0; i < v.TabCount(2000); ++i) tabs.push_back(v.TabText(2000, i));
    first = Capture(v);
    // Edits made on one tab survive a switch to another, as backToFirst.selected == 1 shows.
    v.SelectComboItem(2011, 1);  // 640x480 for the first monitor
    v.SelectTab(2000, 1);
    second = Capture(v);
    v.Click(2007);  // the second monitor shows the saver again
    v.Click(2005);  // and without hardware
    v.SelectTab(2000, 2);
    third = Capture(v);
    v.SelectTab(2000, 0);
    backToFirst = Capture(v);
    // 2015 turns allScreensSame from false to true.
    v.Click(2015);
    v.Click(1);
  });
  saver.ShowDisplaySettingsDialog(nullptr);
  ASSERT_EQ(fakes.opened(), std::vector<int>{201});
  EXPECT_EQ(tabs, (std::vector<std::u16string>{u"Monitor 1", u"Monitor 2", u"Monitor 3"}));

  EXPECT_EQ(first.name, u"Adapter A");
  EXPECT_TRUE(first.saverChecked);
  EXPECT_TRUE(first.modeListEnabled);
  EXPECT_EQ(second.name, u"Adapter B");
  // With leaveBlack set, the "nothing" radio is checked and the mode list is disabled, showing
  // item 0.
  EXPECT_TRUE(second.nothingChecked);
  EXPECT_FALSE(second.modeListEnabled);
  EXPECT_EQ(second.selected, 0);
  // A monitor without an adapter: nothing to choose.
  EXPECT_EQ(third.rendering, StringText(2212));
  EXPECT_TRUE(third.modes.empty());
  EXPECT_FALSE(third.radiosEnabled);
  EXPECT_TRUE(third.nothingChecked);
  EXPECT_EQ(backToFirst.selected, 1);

  EXPECT_EQ(a->storedWidth, 640u);
  // Clicking 2007 on the second tab clears leaveBlack.
  EXPECT_FALSE(b->leaveBlack);
  EXPECT_TRUE(b->disableHardware);
  EXPECT_TRUE(saver.allScreensSame);
}

TEST_F(DisplaySettings, CancelRestoresEveryMonitor) {
  AdapterRecord* a = saver.AddMonitor();
  AdapterRecord* b = saver.AddMonitor();
  a->storedWidth = 800;
  a->storedHeight = 600;
  a->storedFormat = D3DFMT_R5G6B5;
  FakeDialogs fakes;
  fakes.Script(201, [&](FakeDialogView& v) {
    // The stored 800x600 R5G6B5 mode is item 2.
    EXPECT_EQ(v.ComboSelection(2011), 2);
    v.SelectComboItem(2011, 0);
    v.Click(2008);
    v.SelectTab(2000, 1);
    v.Click(2005);
    v.SelectComboItem(2011, 4);
    v.Click(2015);
    // Cancel comes after edits on both tabs and on 2015, and every one of them must be undone.
    v.Click(2);
  });
  saver.ShowDisplaySettingsDialog(nullptr);
  EXPECT_EQ(a->storedWidth, 800u);
  EXPECT_EQ(a->storedFormat, D3DFMT_R5G6B5);
  EXPECT_FALSE(a->leaveBlack);
  EXPECT_FALSE(b->disableHardware);
  EXPECT_EQ(b->storedWidth, 0u);
  EXPECT_FALSE(saver.allScreensSame);
}

// The rendering line and the Help text for each combination of adapter capabilities.
TEST_F(DisplaySettings, RenderingAndHelpTextsFollowTheAdapter) {
  // hwFormat, hwUsable, swFormat and swUsable describe the adapter; rendering and help are string
  // resource numbers; the last two fields are the expected control states.
  struct Case {
    bool hwFormat, disabled, hwUsable, swFormat, swUsable;
    UINT rendering, help;
    bool disableEnabled, radiosEnabled;
  } cases[] = {
      {true, false, true, true, true, 2210, 2200, true, true},
      {true, false, true, false, false, 2210, 2200, true, true},
      {true, false, false, true, true, 2211, 2201, false, true},
      {true, false, false, true, false, 2212, 2202, false, false},
      {true, false, false, false, false, 2212, 2203, false, false},
      {true, true, true, true, true, 2211, 2207, true, true},
      {true, true, true, true, false, 2212, 2208, true, false},
      {true, true, true, false, false, 2212, 2209, true, false},
      {false, false, false, true, true, 2211, 2204, false, true},
      {false, false, false, true, false, 2212, 2205, false, false},
      {false, false, false, false, false, 2212, 2206, false, false},
  };
  std::vector<MessageBoxRecord> boxes;
  SetMessageBoxRecorder([&](const MessageBoxRecord& r) {
    boxes.push_back(r);
    return IDOK;
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "help " << c.help << " disabled " << c.disabled);
    SettingsSaver s;
    // A second monitor makes the dialog open as the tabbed dialog 201.
    AdapterRecord* a = s.AddMonitor(true, {c.hwFormat, c.hwUsable, c.swFormat, c.swUsable});
    s.AddMonitor();
    a->disableHardware = c.disabled;
    FakeDialogs fakes;
    Shown shown;
    fakes.Script(201, [&](FakeDialogView& v) {
      shown = Capture(v);
      // 2004 shows the help text in a message box, which the recorder captures.
      v.Click(2004);
      v.Click(1);
    });
    boxes.clear();
    s.ShowDisplaySettingsDialog(nullptr);
    EXPECT_EQ(shown.rendering, StringText(c.rendering));
    EXPECT_EQ(shown.disableEnabled, c.disableEnabled);
    // The disable box shows as checked only when it is enabled and hardware is disabled.
    EXPECT_EQ(shown.disableChecked, c.disableEnabled && c.disabled);
    EXPECT_EQ(shown.radiosEnabled, c.radiosEnabled);
    EXPECT_EQ(shown.nothingChecked, !c.radiosEnabled);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, StringText(c.help));
    EXPECT_EQ(boxes[0].caption, u"Adapter A");
    EXPECT_EQ(boxes[0].type, MB_ICONINFORMATION);
  }
  SetMessageBoxRecorder(nullptr);
}

TEST_F(DisplaySettings, DisablingHardwareChangesTheRenderingLine) {
  AdapterRecord* a = saver.AddMonitor();
  saver.AddMonitor();
  FakeDialogs fakes;
  std::u16string before, after;
  fakes.Script(201, [&](FakeDialogView& v) {
    before = v.Text(2003);
    v.Click(2005);
    // The rendering line changes as soon as 2005 is clicked, before OK.
    after = v.Text(2003);
    v.Click(1);
  });
  saver.ShowDisplaySettingsDialog(nullptr);
  EXPECT_EQ(before, StringText(2210));
  EXPECT_EQ(after, StringText(2211));
  EXPECT_TRUE(a->disableHardware);
}

}  // namespace
}  // namespace settings_test

namespace settings_test {
namespace {

// With one adapter on the second monitor, the single dialog shows that adapter.
TEST_F(DisplaySettings, TheSingleDialogShowsTheMonitorOfTheOnlyAdapter) {
  // The only adapter is on the second monitor, and the single dialog 200 still opens for it.
  saver.AddMonitor(false);
  AdapterRecord* b = saver.AddMonitor();
  FakeDialogs fakes;
  Shown shown;
  fakes.Script(200, [&](FakeDialogView& v) {
    shown = Capture(v);
    v.SelectComboItem(2011, 1);
    v.Click(1);
  });
  saver.ShowDisplaySettingsDialog(nullptr);
  EXPECT_EQ(shown.name, u"Adapter B");
  EXPECT_EQ(shown.rendering, StringText(2210));
  EXPECT_EQ(shown.modes.size(), 5u);
  // Item 1 is the 640x480 mode.
  EXPECT_EQ(b->storedWidth, 640u);
}

}  // namespace
}  // namespace settings_test
