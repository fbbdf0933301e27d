/*
 * Keeps a table of three extra settings and moves each one between a dialog control, the item and
 * a value under a settings key, according to the item's kind. ReadControls fills the items from
 * the dialog, WriteControls puts them back into the controls, and Save writes them out. The
 * constructor makes all three items kind 2, a kind that every switch here skips.
 */
#include "host/CustomSettings.h"

#include <algorithm>
#include <string_view>

#include "platform/ui/ui.h"
#include "platform/win32/registry.h"

namespace {

template <std::size_t N>
void CopyText(WCHAR (&to)[N], std::u16string_view from) {
  // Text longer than the array is cut to N-1 units and is still terminated; with N = 40, a 50-unit
  // name keeps 39 units and puts the NUL at index 39.
  const std::size_t n = std::min(from.size(), N - 1);
  std::copy_n(from.data(), n, to);
  to[n] = 0;
}

CustomSetting MakeItem(std::u16string_view name, std::u16string_view text) {
  CustomSetting item{};
  item.kind = 2;
  CopyText(item.text, text);
  CopyText(item.valueName, name);
  return item;
}

void WriteDword(HKEY key, LPCWSTR name, DWORD value) {
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
}

constexpr UINT kTextMax = 260;

}  // namespace

CustomSettings::CustomSettings()
    : items{MakeItem(u"Path", u"C://"), MakeItem(u"URL1", u""), MakeItem(u"file_path", u"")} {}

void CustomSettings::Save(HKEY key) const {
  for (const CustomSetting& item : items) {
    switch (item.kind) {
      // Only the low byte is stored, which holds the check box state.
      case 0: WriteDword(key, item.valueName, static_cast<DWORD>(item.value & 0xFF)); break;
      case 1:
      case 3: {
        // The text with its terminating NUL, nothing after it.
        const std::size_t units = std::u16string_view(item.text).size() + 1;
        RegSetValueExW(key, item.valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(item.text),
                       static_cast<DWORD>(units * sizeof(WCHAR)));
        break;
      }
      case 4: WriteDword(key, item.valueName, static_cast<DWORD>(item.value)); break;
      default: break;
    }
  }
}

void CustomSettings::ReadControls(HWND dialog) {
  for (CustomSetting& item : items) {
    switch (item.kind) {
      case 0: item.value = static_cast<int>(IsDlgButtonChecked(dialog, item.control)); break;
      // kTextMax matches the 260-unit text array, so a longer control text is cut and still ends
      // inside it.
      case 1: GetDlgItemTextW(dialog, item.control, item.text, kTextMax); break;
      case 4:
        // The trackbar position is stored plus one, and WriteControls takes the one off again;
        // position 4 stores 5.
        item.value = static_cast<int>(SendDlgItemMessageW(dialog, item.control, TBM_GETPOS, 0, 0)) + 1;
        GetDlgItemTextW(dialog, item.control, item.text, kTextMax);
        break;
      default: break;
    }
  }
}

void CustomSettings::WriteControls(HWND dialog) const {
  for (const CustomSetting& item : items) {
    switch (item.kind) {
      case 0: CheckDlgButton(dialog, item.control, (item.value & 0xFF) ? BST_CHECKED : BST_UNCHECKED); break;
      case 1: SetDlgItemTextW(dialog, item.control, item.text); break;
      case 4:
        SendDlgItemMessageW(dialog, item.control, TBM_SETPOS, TRUE, item.value - 1);
        SetDlgItemTextW(dialog, item.control, item.text);
        break;
      default: break;
    }
  }
}
