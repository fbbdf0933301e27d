// Modal dialogs: the handles of dialogs and controls, the procedure's messages, and the
// control calls translated onto the dialog's view.
#include <algorithm>
#include <cstdio>
#include <map>

#include <SDL2/SDL.h>

#include "platform/ui/dialog_script.h"
#include "platform/ui/dialog_view.h"
#include "platform/ui/dialogs.h"
#include "platform/win32/sdl_window.h"
#include "platform/win32/text.h"
#include "platform/log.h"

namespace sw::ui {
namespace {

// Dialog handles lie far above the window handles; a control's handle is its dialog's
// plus its index + 1.
constexpr std::uintptr_t kDialogBase = 0x7E000000;
// A control's offset runs from 1 to 0xFFF within its dialog's stride. For example, control index 2
// of the dialog at kDialogBase + 0x1000 has the handle kDialogBase + 0x1000 + 3.
constexpr std::uintptr_t kDialogStride = 0x1000;

// Holds one modal dialog in progress: its handle, its procedure, the view it runs on, and the
// result EndDialog set. It also turns the view's user events into WM_COMMAND and WM_NOTIFY calls
// of the procedure.
struct OpenDialog final : DialogEvents {
  HWND hwnd = nullptr;
  DLGPROC proc = nullptr;
  std::unique_ptr<DialogView> view;
  bool ended = false;
  // Read only once ended is set; a dialog that never ended returns -1 whatever this holds.
  INT_PTR result = -1;

  HWND Control(int index) const {
    return reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(hwnd) + index + 1);
  }
  // lParam is the control's handle, or null when the id is not in the template.
  void OnCommand(int id, int code) override {
    int i = view->Template().IndexOf(id);
    proc(hwnd, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(i >= 0 ? Control(i) : nullptr));
  }
  void OnNotify(int id, UINT code) override {
    int i = view->Template().IndexOf(id);
    // The header lives on the stack, so the procedure may use it only during this call.
    NMHDR hdr{i >= 0 ? Control(i) : nullptr, static_cast<UINT_PTR>(id), code};
    proc(hwnd, WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&hdr));
  }
};

// A dialog opened from inside another's procedure nests, so several may be open at once, each
// keyed by its handle.
struct Dialogs {
  std::map<HWND, OpenDialog*> open;
  std::uintptr_t serial = 0;
  DialogViewFactory factory;
};

// Allocated once and never freed, so it stays usable while other static objects are being
// destroyed.
Dialogs& State() {
  static Dialogs* d = new Dialogs;
  return *d;
}

OpenDialog* FindDialog(HWND hwnd) {
  auto it = State().open.find(hwnd);
  return it == State().open.end() ? nullptr : it->second;
}

// The dialog and control id behind a control handle.
OpenDialog* FindControl(HWND hwnd, int* id) {
  auto raw = reinterpret_cast<std::uintptr_t>(hwnd);
  if (raw < kDialogBase) return nullptr;
  // For example, kDialogBase + 0x1000 + 3 gives offset 3, the dialog at kDialogBase + 0x1000 and
  // control index 2. An offset of 0 is a dialog's own handle, not a control.
  std::uintptr_t offset = (raw - kDialogBase) % kDialogStride;
  if (offset == 0) return nullptr;
  OpenDialog* d = FindDialog(reinterpret_cast<HWND>(raw - offset));
  // Offsets past the template's control count name no control.
  if (!d || offset > d->view->Template().controls.size()) return nullptr;
  *id = d->view->Template().controls[offset - 1].id;
  return d;
}

std::u16string_view TextOf(LPCWSTR s) {
  return s ? std::u16string_view(s, WideLength(s)) : std::u16string_view();
}

// Answers a message sent to one control by calling the view, returning values in the form the
// message's callers expect, such as CB_ERR for a bad index. Messages not listed return 0.
LRESULT ControlMessage(DialogView& v, int id, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case BM_GETCHECK: return v.Check(id);
    case BM_SETCHECK: v.SetCheck(id, static_cast<UINT>(wp)); return 0;
    case WM_SETTEXT: return v.SetText(id, TextOf(reinterpret_cast<LPCWSTR>(lp))) ? TRUE : FALSE;
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(v.Text(id).size());
    case WM_GETTEXT: {
      auto* buf = reinterpret_cast<LPWSTR>(lp);
      if (!buf || wp == 0) return 0;
      std::u16string t = v.Text(id);
      // Copies at most wp - 1 characters and a terminator: text "hello" with wp 4 leaves "hel" and
      // returns 3.
      size_t n = std::min<size_t>(t.size(), wp - 1);
      std::copy_n(t.data(), n, buf);
      buf[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case CB_RESETCONTENT: return v.ComboReset(id) ? CB_OKAY : CB_ERR;
    case CB_ADDSTRING: return v.ComboAdd(id, TextOf(reinterpret_cast<LPCWSTR>(lp)));
    case CB_GETCOUNT: return v.ComboCount(id);
    case CB_SETITEMDATA:
      return v.ComboSetData(id, static_cast<int>(wp), lp) ? TRUE : CB_ERR;
    case CB_GETITEMDATA: return v.ComboData(id, static_cast<int>(wp)).value_or(CB_ERR);
    case CB_SETCURSEL:
      // On success it returns the index asked for, as given in wp.
      return v.ComboSelect(id, static_cast<int>(static_cast<INT_PTR>(wp))) ? static_cast<LRESULT>(wp)
                                                                            : CB_ERR;
    case CB_GETCURSEL: return v.ComboSelection(id);
    case CB_GETLBTEXTLEN: {
      // An index past the last item fails without asking for its text.
      if (v.ComboCount(id) <= static_cast<int>(wp)) return CB_ERR;
      return static_cast<LRESULT>(v.ComboText(id, static_cast<int>(wp)).size());
    }
    case CB_GETLBTEXT: {
      auto* buf = reinterpret_cast<LPWSTR>(lp);
      if (!buf || v.ComboCount(id) <= static_cast<int>(wp)) return CB_ERR;
      std::u16string t = v.ComboText(id, static_cast<int>(wp));
      std::copy(t.begin(), t.end(), buf);
      buf[t.size()] = 0;
      return static_cast<LRESULT>(t.size());
    }
    case TCM_INSERTITEMW: {
      auto* item = reinterpret_cast<const TCITEMW*>(lp);
      if (!item) return -1;
      // Items without TCIF_TEXT are inserted with an empty name.
      std::u16string_view text = (item->mask & TCIF_TEXT) ? TextOf(item->pszText) : u"";
      return v.TabInsert(id, static_cast<int>(wp), text);
    }
    case TCM_GETITEMCOUNT: return v.TabCount(id);
    case TCM_GETCURSEL:
    case TCM_GETCURFOCUS: return v.TabSelection(id);
    case TCM_SETCURSEL: return v.TabSelect(id, static_cast<int>(wp));
    case TBM_GETPOS: return v.TrackbarPos(id);
    case TBM_GETRANGEMIN: return v.TrackbarMin(id);
    case TBM_GETRANGEMAX: return v.TrackbarMax(id);
    case TBM_SETPOS: v.TrackbarSetPos(id, static_cast<int>(lp)); return 0;
    case TBM_SETRANGE:
      // Both ends are signed 16-bit halves of lp: the low word is the minimum and the high word
      // the maximum.
      v.TrackbarSetRange(id, static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp)));
      return 0;
    case TBM_SETTICFREQ: v.TrackbarSetTicFreq(id, static_cast<int>(wp)); return 0;
    default: return 0;
  }
}

}  // namespace

void SetDialogViewFactory(DialogViewFactory factory) { State().factory = std::move(factory); }

}  // namespace sw::ui

using namespace sw::ui;

INT_PTR DialogBoxParamW(HINSTANCE, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM init) {
  // Only numeric dialog ids are served; a named template or a missing procedure fails at once.
  if (!proc || !IS_INTRESOURCE(name)) return -1;
  const int id = static_cast<int>(reinterpret_cast<std::uintptr_t>(name));
  const DialogTemplate* dialog = FindDialogTemplate(id);
  if (!dialog) {
    sw::Log(sw::LogLevel::kError, "dialog %d: there is no such dialog", id);
    return -1;
  }
  OpenDialog record;
  record.proc = proc;
  // An installed factory, as FakeDialogs sets, wins. Otherwise a scripted view is tried, and the
  // GTK view is used only when that gives none.
  if (State().factory)
    record.view = State().factory(*dialog, record);
  else if (!(record.view = MakeScriptedDialogView(*dialog, record)))
    record.view = MakeGtkDialogView(*dialog, record);
  if (!record.view) {
    sw::Log(sw::LogLevel::kError, "dialog %d: no display to show it on", id);
    return -1;
  }
  // Serial n (taken modulo 0x8000) gives kDialogBase + n * 0x1000, leaving each dialog a whole
  // stride for its control handles.
  record.hwnd = reinterpret_cast<HWND>(kDialogBase + (++State().serial % 0x8000) * kDialogStride);
  // The record lives on this stack frame, and the map holds its address only until the modal run
  // returns.
  State().open[record.hwnd] = &record;
  // The handle is registered first so the procedure can already reach its dialog and controls
  // while initialising.
  proc(record.hwnd, WM_INITDIALOG, 0, init);
  // A procedure that called EndDialog while initialising never shows the dialog.
  if (!record.ended) record.view->RunModal(owner);
  State().open.erase(record.hwnd);
  // The view is destroyed while record, which it reports events to, still exists.
  record.view.reset();
  return record.ended ? record.result : -1;
}

BOOL EndDialog(HWND hdlg, INT_PTR result) {
  OpenDialog* d = FindDialog(hdlg);
  if (!d) return FALSE;
  // Only the first call counts; later calls keep the first result but still return TRUE.
  if (!d->ended) {
    d->ended = true;
    d->result = result;
    d->view->Stop();
  }
  return TRUE;
}

HWND GetDlgItem(HWND hdlg, int id) {
  OpenDialog* d = FindDialog(hdlg);
  if (!d) return nullptr;
  int i = d->view->Template().IndexOf(id);
  return i < 0 ? nullptr : d->Control(i);
}

int GetDlgCtrlID(HWND hwnd) {
  int id = 0;
  return FindControl(hwnd, &id) ? id : 0;
}

// The handle is tried in turn as a dialog (its title), as a control of one, then as an SDL window
// (its title).
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
  if (OpenDialog* d = FindDialog(hwnd)) {
    d->view->SetTitle(TextOf(text));
    return TRUE;
  }
  int id = 0;
  if (OpenDialog* d = FindControl(hwnd, &id)) return d->view->SetText(id, TextOf(text));
  if (SDL_Window* w = SdlWindowFromHwnd(hwnd)) {
    SDL_SetWindowTitle(w, Utf16ToUtf8(TextOf(text)).c_str());
    return TRUE;
  }
  return FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  int id = 0;
  OpenDialog* d = FindControl(hwnd, &id);
  if (!d) return FALSE;
  // Returns the control's previous state: TRUE when it was disabled before this call.
  BOOL wasDisabled = d->view->IsEnabled(id) ? FALSE : TRUE;
  d->view->Enable(id, enable != FALSE);
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
  int id = 0;
  OpenDialog* d = FindControl(hwnd, &id);
  if (d) return d->view->IsEnabled(id);
  // A dialog or an SDL window counts as enabled; an unknown handle does not.
  return FindDialog(hwnd) || SdlWindowFromHwnd(hwnd) ? TRUE : FALSE;
}

UINT GetDlgItemTextW(HWND hdlg, int id, LPWSTR buf, int cap) {
  if (!buf || cap <= 0) return 0;
  // The buffer holds an empty string whenever the dialog or control is not found.
  buf[0] = 0;
  OpenDialog* d = FindDialog(hdlg);
  if (!d || !d->view->Has(id)) return 0;
  return static_cast<UINT>(ControlMessage(*d->view, id, WM_GETTEXT, static_cast<WPARAM>(cap),
                                          reinterpret_cast<LPARAM>(buf)));
}

BOOL SetDlgItemTextW(HWND hdlg, int id, LPCWSTR text) {
  OpenDialog* d = FindDialog(hdlg);
  return d && d->view->SetText(id, TextOf(text)) ? TRUE : FALSE;
}

BOOL CheckDlgButton(HWND hdlg, int id, UINT check) {
  OpenDialog* d = FindDialog(hdlg);
  return d && d->view->SetCheck(id, check) ? TRUE : FALSE;
}

UINT IsDlgButtonChecked(HWND hdlg, int id) {
  OpenDialog* d = FindDialog(hdlg);
  return d ? d->view->Check(id) : BST_UNCHECKED;
}

BOOL CheckRadioButton(HWND hdlg, int first, int last, int check) {
  OpenDialog* d = FindDialog(hdlg);
  if (!d) return FALSE;
  // Unchecks every other control whose id lies in [first, last], then checks check, which is what
  // the return value reports on.
  for (const DialogControl& c : d->view->Template().controls)
    if (c.id >= first && c.id <= last && c.id != check) d->view->SetCheck(c.id, BST_UNCHECKED);
  return d->view->SetCheck(check, BST_CHECKED) ? TRUE : FALSE;
}

LRESULT SendDlgItemMessageW(HWND hdlg, int id, UINT msg, WPARAM wp, LPARAM lp) {
  OpenDialog* d = FindDialog(hdlg);
  if (!d || !d->view->Has(id)) return 0;
  return ControlMessage(*d->view, id, msg, wp, lp);
}

bool IsDialogHandle(HWND hwnd) {
  int id = 0;
  return FindDialog(hwnd) || FindControl(hwnd, &id);
}

LRESULT SendDialogMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Messages to a dialog go to its procedure; messages to a control are answered by
  // ControlMessage.
  if (OpenDialog* d = FindDialog(hwnd)) return d->proc(hwnd, msg, wp, lp);
  int id = 0;
  if (OpenDialog* d = FindControl(hwnd, &id)) return ControlMessage(*d->view, id, msg, wp, lp);
  return 0;
}
