// The per-monitor display settings: whether a monitor shows the saver, whether hardware
// rendering is switched off for its adapter and which full-screen mode it uses. They
// live in the adapter records, are kept in the settings store under "Screen <n>" keys
// and are edited in the display settings dialog (200 for one adapter, 201 for several).
#include <array>
#include <cstring>
#include <memory>

#include "host/d3d_screensaver.h"
#include "platform/ui/ui.h"
#include "platform/win32/registry.h"
#include "platform/win32/resource.h"
#include "platform/win32/text.h"

namespace {

// Controls of the display settings dialogs.
constexpr int kTabs = 2000;
constexpr int kTabTemplate = 2001;
constexpr int kAdapterName = 2002;
constexpr int kRendering = 2003;
constexpr int kHelp = 2004;
constexpr int kDisableHardware = 2005;
constexpr int kUsageGroup = 2006;
constexpr int kShowSaver = 2007;
constexpr int kShowNothing = 2008;
constexpr int kModeGroup = 2009;
constexpr int kModeLabel = 2010;
constexpr int kModeList = 2011;
constexpr int kAutomaticText = 2012;
constexpr int kModeNote = 2013;
constexpr int kReverseOrder = 2015;
constexpr int kModeTemplate = 2016;

// The records as they were when the dialog opened, put back by Cancel.
struct SavedDisplaySettings {
  // Deep copies of each live adapter record, indexed by ordinal; null where there was none.
  std::array<std::unique_ptr<AdapterRecord>, kMaxAdapters> adapters;
  bool allScreensSame = false;
};
// One static copy shared by WM_INITDIALOG, which fills it, and the OK and Cancel handlers, which
// empty it.
SavedDisplaySettings& Saved() {
  static SavedDisplaySettings saved;
  return saved;
}

// Frees only the adapter copies. allScreensSame is left in place, so Cancel can still read it
// after this call.
void DropSaved() {
  for (auto& a : Saved().adapters) a.reset();
}

// A 4-byte REG_DWORD; false (and value untouched) when missing or of another type or size.
bool ReadDword(HKEY key, LPCWSTR name, DWORD& value) {
  // A value longer than 4 bytes makes the query fail rather than overflow data.
  BYTE data[4] = {};
  DWORD type = 0, size = sizeof(data);
  if (RegQueryValueExW(key, name, nullptr, &type, data, &size) != ERROR_SUCCESS || type != REG_DWORD || size != 4)
    return false;
  std::memcpy(&value, data, 4);
  return true;
}

void ReadFlag(HKEY key, LPCWSTR name, bool& flag) {
  DWORD value = 0;
  // flag keeps its current value when the DWORD cannot be read, so defaults survive. Any nonzero
  // value reads as true.
  if (ReadDword(key, name, value)) flag = value != 0;
}

void WriteDword(HKEY key, LPCWSTR name, DWORD value) {
  // Write errors are ignored.
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
}

// Compares byte by byte against a value-initialised GUID.
bool IsAllZero(const GUID& id) {
  static const GUID zero{};
  return AdapterIdEquals(id, zero);
}

UINT BitsOf(D3DFORMAT format) {
  // Bit depth shown in the mode list: the three 8-bit-per-channel formats show as 32, any other
  // format as 16.
  return format == D3DFMT_R8G8B8 || format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 ? 32 : 16;
}

// The rendering text id for the adapter (null: none).
UINT RenderingTextId(const AdapterRecord* a) {
  // The first text needs a supported hardware format, hardware not disabled and a usable HAL
  // device. The second needs a supported and usable software format. Anything else, including a
  // null adapter, gets the third.
  if (a && a->hasHardwareFormat && !a->disableHardware && a->usableHardware) return 2210;
  if (a && a->hasSoftwareFormat && a->usableSoftware) return 2211;
  return 2212;
}

// Branches on hardware format support, then on disableHardware, then on software format support
// and usability, with its own text id for each leaf.
UINT HelpTextId(const AdapterRecord& a) {
  if (a.hasHardwareFormat) {
    if (!a.disableHardware) {
      if (a.usableHardware) return 2200;
      if (!a.hasSoftwareFormat) return 2203;
      return a.usableSoftware ? 2201 : 2202;
    }
    if (!a.hasSoftwareFormat) return 2209;
    return a.usableSoftware ? 2207 : 2208;
  }
  if (!a.hasSoftwareFormat) return 2206;
  return a.usableSoftware ? 2204 : 2205;
}

void EnableControl(HWND dialog, int id, bool enable) {
  // A control absent from the dialog is skipped.
  if (HWND control = GetDlgItem(dialog, id)) EnableWindow(control, enable ? TRUE : FALSE);
}

void EnableModeControls(HWND dialog) {
  // The mode controls are greyed whenever Show nothing is checked.
  const bool enable = IsDlgButtonChecked(dialog, kShowNothing) != BST_CHECKED;
  for (int id : {kModeGroup, kModeLabel, kModeList, kModeNote}) EnableControl(dialog, id, enable);
}

INT_PTR DisplaySettingsDlgThunk(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Until TheScreensaver exists, every message returns FALSE, so the dialog manager handles it by
  // default.
  return TheScreensaver ? TheScreensaver->DisplaySettingsDialogProc(dialog, msg, wParam, lParam) : FALSE;
}

}  // namespace

// Byte-wise equality over the whole GUID.
bool AdapterIdEquals(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

// Loads AllScreensSame and, for each monitor, its "Screen <n>" subkey (n = monitor index + 1) into
// the adapter records. Values that cannot be read leave the record's current values.
void CD3DScreensaver::ReadDisplaySettings(HKEY key) {
  ReadFlag(key, u"AllScreensSame", allScreensSame);
  for (int i = 0; i < monitorCount; ++i) {
    const int ordinal = monitors[i].adapter;
    // Monitors without an enumerated adapter are skipped, and their keys are not read.
    if (ordinal < 0 || ordinal >= adapterCount || !adapters[ordinal]) continue;
    AdapterRecord& a = *adapters[ordinal];
    WCHAR name[32];
    FormatWTo(name, 32, u"Screen %d", i + 1);
    HKEY screen = nullptr;
    // RegCreateKeyExW opens the subkey, or creates an empty one. An empty subkey yields no values,
    // so the defaults stay.
    if (RegCreateKeyExW(key, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &screen, nullptr) != ERROR_SUCCESS)
      continue;
    // An identifier of the wrong size counts as another adapter's.
    GUID stored{};
    BYTE data[16] = {};
    DWORD type = 0, size = sizeof(data);
    const LSTATUS idStatus = RegQueryValueExW(screen, u"Adapter ID", nullptr, &type, data, &size);
    bool sameAdapter = true;
    // A missing Adapter ID (ERROR_FILE_NOT_FOUND) counts as the same adapter. Any other read
    // failure, or a wrong type or size, counts as a different one.
    if (idStatus == ERROR_SUCCESS && type == REG_BINARY && size == 16) {
      std::memcpy(&stored, data, 16);
      // An identifier that IsAllZero accepts matches, as does one equal to this adapter's
      // identifier.
      sameAdapter = IsAllZero(stored) || AdapterIdEquals(stored, a.identifier.DeviceIdentifier);
    } else if (idStatus != ERROR_FILE_NOT_FOUND) {
      sameAdapter = false;
    }
    // Leave Black is read for every monitor, whatever adapter the settings were saved for.
    ReadFlag(screen, u"Leave Black", a.leaveBlack);
    // Disable Hardware and the stored mode are read only when the stored identifier matches this
    // adapter.
    if (sameAdapter) {
      ReadFlag(screen, u"Disable Hardware", a.disableHardware);
      DWORD value = 0;
      if (ReadDword(screen, u"Width", value)) a.storedWidth = value;
      if (ReadDword(screen, u"Height", value)) a.storedHeight = value;
      if (ReadDword(screen, u"Format", value)) a.storedFormat = static_cast<D3DFORMAT>(value);
    }
    RegCloseKey(screen);
  }
}

// Writes every value ReadDisplaySettings reads, including this adapter's identifier, so the next
// read accepts the stored mode.
void CD3DScreensaver::WriteDisplaySettings(HKEY key) {
  WriteDword(key, u"AllScreensSame", allScreensSame ? 1 : 0);
  for (int i = 0; i < monitorCount; ++i) {
    const int ordinal = monitors[i].adapter;
    if (ordinal < 0 || ordinal >= adapterCount || !adapters[ordinal]) continue;
    const AdapterRecord& a = *adapters[ordinal];
    WCHAR name[32];
    FormatWTo(name, 32, u"Screen %d", i + 1);
    HKEY screen = nullptr;
    if (RegCreateKeyExW(key, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &screen, nullptr) != ERROR_SUCCESS)
      continue;
    WriteDword(screen, u"Leave Black", a.leaveBlack ? 1 : 0);
    WriteDword(screen, u"Disable Hardware", a.disableHardware ? 1 : 0);
    // A storedWidth of 0 records the automatic mode choice.
    WriteDword(screen, u"Width", a.storedWidth);
    WriteDword(screen, u"Height", a.storedHeight);
    WriteDword(screen, u"Format", static_cast<DWORD>(a.storedFormat));
    RegSetValueExW(screen, u"Adapter ID", 0, REG_BINARY,
                   reinterpret_cast<const BYTE*>(&a.identifier.DeviceIdentifier), 16);
    RegCloseKey(screen);
  }
}

void CD3DScreensaver::ShowDisplaySettingsDialog(HWND owner) {
  const int id = adapterCount < 2 ? 200 : 201;
  // DialogBoxParamW is modal, so this returns only after the dialog procedure calls EndDialog.
  DialogBoxParamW(instance, MAKEINTRESOURCEW(id), owner, DisplaySettingsDlgThunk, 0);
}

namespace {

// The monitor the dialog shows: the tab's, or with one adapter (no tabs) that adapter's
// monitor. focused picks the focused tab rather than the selected one.
int DialogMonitor(const CD3DScreensaver& s, HWND dialog, bool focused) {
  // With tabs, the tab control's index is used; it is -1 when no tab applies. The final range
  // check turns -1, or any index past monitorCount, into -1.
  int monitor = 0;
  if (GetDlgItem(dialog, kTabs)) {
    monitor = static_cast<int>(
        SendDlgItemMessageW(dialog, kTabs, focused ? TCM_GETCURFOCUS : TCM_GETCURSEL, 0, 0));
  } else {
    // Without tabs, the first adapter linked to a monitor decides which monitor is shown.
    for (int i = 0; i < s.adapterCount; ++i)
      if (s.adapters[i] && s.adapters[i]->monitor >= 0) {
        monitor = s.adapters[i]->monitor;
        break;
      }
  }
  return monitor >= 0 && monitor < s.monitorCount ? monitor : -1;
}

// Returns null for monitor -1, for a monitor whose adapter ordinal is out of range, or when no
// record is allocated.
AdapterRecord* MonitorAdapter(CD3DScreensaver& s, int monitor) {
  if (monitor < 0) return nullptr;
  const int ordinal = s.monitors[monitor].adapter;
  if (ordinal < 0 || ordinal >= s.adapterCount) return nullptr;
  return s.adapters[ordinal].get();
}

}  // namespace

BOOL CD3DScreensaver::DisplaySettingsDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      WCHAR tabTemplate[100] = {};
      // The tab caption comes from this control's text, formatted with the 1-based monitor number.
      GetDlgItemTextW(dialog, kTabTemplate, tabTemplate, 100);
      if (GetDlgItem(dialog, kTabs)) {
        for (int i = 0; i < monitorCount; ++i) {
          WCHAR text[128];
          FormatWTo(text, 128, tabTemplate, i + 1);
          TCITEMW item{};
          item.mask = TCIF_TEXT | TCIF_IMAGE;
          item.pszText = text;
          item.iImage = -1;
          SendDlgItemMessageW(dialog, kTabs, TCM_INSERTITEMW, static_cast<WPARAM>(i),
                              reinterpret_cast<LPARAM>(&item));
        }
      }
      // The snapshot is taken before any control can change a record, so Cancel can restore it.
      SavedDisplaySettings& saved = Saved();
      for (int i = 0; i < kMaxAdapters; ++i)
        saved.adapters[i] = i < adapterCount && adapters[i] ? std::make_unique<AdapterRecord>(*adapters[i]) : nullptr;
      saved.allScreensSame = allScreensSame;
      // Controls are filled after the snapshot. The kReverseOrder box mirrors allScreensSame.
      UpdateDisplaySettingsControls(dialog);
      if (allScreensSame) CheckDlgButton(dialog, kReverseOrder, BST_CHECKED);
      return TRUE;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      // Switching tabs refreshes every control for the newly shown monitor.
      if (header && header->code == TCN_SELCHANGE) {
        UpdateDisplaySettingsControls(dialog);
        return TRUE;
      }
      return FALSE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      // Commands act on the selected tab, while UpdateDisplaySettingsControls reads the focused
      // tab.
      const int monitor = DialogMonitor(*this, dialog, false);
      AdapterRecord* a = MonitorAdapter(*this, monitor);
      switch (id) {
        case IDOK:
          // OK keeps the edits already written into the records and only frees the snapshot.
          DropSaved();
          EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL: {
          SavedDisplaySettings& saved = Saved();
          // Cancel copies each snapshot back over its live record. allScreensSame is restored
          // after DropSaved, which leaves that field intact.
          for (int i = 0; i < adapterCount && i < kMaxAdapters; ++i)
            if (adapters[i] && saved.adapters[i]) *adapters[i] = *saved.adapters[i];
          DropSaved();
          allScreensSame = saved.allScreensSame;
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        }
        case kHelp: {
          // Without an adapter or a monitor handle, the help uses the text id that HelpTextId
          // gives an adapter with neither format.
          const bool known = a && monitors[monitor].monitor;
          WCHAR text[500] = {};
          LoadStringW(nullptr, known ? HelpTextId(*a) : 2206, text, 500);
          MessageBoxW(dialog, text, monitor >= 0 ? monitors[monitor].adapterDescription : u"", MB_ICONINFORMATION);
          return TRUE;
        }
        case kDisableHardware:
          // The controls are refreshed because the rendering text and the usable state depend on
          // disableHardware.
          if (a) a->disableHardware = IsDlgButtonChecked(dialog, kDisableHardware) == BST_CHECKED;
          UpdateDisplaySettingsControls(dialog);
          return TRUE;
        case kShowSaver:
        case kShowNothing:
          // Both radio buttons come here. The record stores whether Show nothing is checked.
          if (a) a->leaveBlack = IsDlgButtonChecked(dialog, kShowNothing) == BST_CHECKED;
          EnableModeControls(dialog);
          return TRUE;
        case kModeList: {
          if (HIWORD(wParam) != CBN_SELCHANGE || !a) return TRUE;
          const LRESULT selection = SendDlgItemMessageW(dialog, kModeList, CB_GETCURSEL, 0, 0);
          if (selection < 0) return TRUE;
          // Entry 0 is the automatic entry. Clearing the stored mode makes CreateFullScreenUnit
          // choose a mode itself.
          if (selection == 0) {
            a->storedWidth = 0;
            a->storedHeight = 0;
            a->storedFormat = D3DFMT_UNKNOWN;
            return TRUE;
          }
          // The item data holds the index into the current device's modes. Data outside that range
          // is ignored.
          const LRESULT data = SendDlgItemMessageW(dialog, kModeList, CB_GETITEMDATA, static_cast<WPARAM>(selection), 0);
          // An out-of-range currentDevice falls back to device 0.
          const DeviceRecord& device = a->devices[a->currentDevice < kMaxDeviceRecords ? a->currentDevice : 0];
          if (data < 0 || static_cast<UINT>(data) >= device.modeCount) return TRUE;
          const ModeRecord& mode = device.modes[data];
          a->storedWidth = mode.width;
          a->storedHeight = mode.height;
          a->storedFormat = mode.format;
          return TRUE;
        }
        case kReverseOrder:
          allScreensSame = IsDlgButtonChecked(dialog, kReverseOrder) == BST_CHECKED;
          return TRUE;
        default:
          return TRUE;
      }
    }
    default:
      return FALSE;
  }
}

// Rebuilds every control from the focused monitor's adapter record: the adapter name, the
// rendering text, the disable-hardware box, the show radio buttons and the mode list.
void CD3DScreensaver::UpdateDisplaySettingsControls(HWND dialog) {
  const int monitor = DialogMonitor(*this, dialog, true);
  AdapterRecord* a = MonitorAdapter(*this, monitor);
  SetDlgItemTextW(dialog, kAdapterName, monitor >= 0 ? monitors[monitor].adapterDescription : u"");

  WCHAR rendering[200] = {};
  LoadStringW(nullptr, RenderingTextId(a), rendering, 200);
  SetDlgItemTextW(dialog, kRendering, rendering);

  // The box is enabled only when the adapter has a hardware format and a usable HAL device;
  // otherwise it is greyed and unchecked.
  if (a && a->hasHardwareFormat && a->usableHardware) {
    EnableControl(dialog, kDisableHardware, true);
    CheckDlgButton(dialog, kDisableHardware, a->disableHardware ? BST_CHECKED : BST_UNCHECKED);
  } else {
    EnableControl(dialog, kDisableHardware, false);
    CheckDlgButton(dialog, kDisableHardware, BST_UNCHECKED);
  }

  // Usable means a usable HAL device with hardware not disabled, or a usable SW device. An
  // unusable monitor is shown with Show nothing checked.
  const bool usable = a && ((a->usableHardware && !a->disableHardware) || a->usableSoftware);
  for (int id : {kUsageGroup, kShowSaver, kShowNothing}) EnableControl(dialog, id, usable);
  const bool nothing = !usable || a->leaveBlack;
  CheckRadioButton(dialog, kShowSaver, kShowNothing, nothing ? kShowNothing : kShowSaver);
  EnableModeControls(dialog);

  SendDlgItemMessageW(dialog, kModeList, CB_RESETCONTENT, 0, 0);
  if (!a) return;
  WCHAR automatic[100] = {};
  GetDlgItemTextW(dialog, kAutomaticText, automatic, 100);
  // Automatic is always the first entry, with item data -1, so index 0 stands for it in the
  // WM_COMMAND handler.
  LRESULT index = SendDlgItemMessageW(dialog, kModeList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(automatic));
  SendDlgItemMessageW(dialog, kModeList, CB_SETITEMDATA, static_cast<WPARAM>(index), -1);
  WCHAR modeTemplate[100] = {};
  GetDlgItemTextW(dialog, kModeTemplate, modeTemplate, 100);
  const DeviceRecord& device = a->devices[a->currentDevice < kMaxDeviceRecords ? a->currentDevice : 0];
  // selected stays 0 (Automatic) unless a mode equals the stored width, height and format, and the
  // first such mode wins. E.g. a stored 800 x 600 X8R8G8B8 selects that entry, while storedWidth 0
  // matches none.
  int selected = 0;
  for (UINT m = 0; m < device.modeCount && m < kMaxModeRecords; ++m) {
    const ModeRecord& mode = device.modes[m];
    WCHAR text[100];
    // The template gets the width, the height and the BitsOf value, e.g. 800, 600 and 32.
    FormatWTo(text, 100, modeTemplate, mode.width, mode.height, BitsOf(mode.format));
    index = SendDlgItemMessageW(dialog, kModeList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendDlgItemMessageW(dialog, kModeList, CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(m));
    if (selected == 0 && mode.width == a->storedWidth && mode.height == a->storedHeight &&
        mode.format == a->storedFormat)
      selected = static_cast<int>(index);
  }
  SendDlgItemMessageW(dialog, kModeList, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}
