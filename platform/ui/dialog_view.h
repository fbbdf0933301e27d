// What a dialog procedure sees of its dialog: controls addressed by id. One
// implementation shows GTK widgets; the in-memory one (dialog_fake.h) lets tests work
// a dialog without a display.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/dialog_table.h"
#include "platform/win32/wintypes.h"

namespace sw::ui {

// Where a view reports what the user did, after its own state has changed.
class DialogEvents {
 public:
  virtual ~DialogEvents() = default;
  virtual void OnCommand(int id, int code) = 0;  // BN_CLICKED, CBN_SELCHANGE
  virtual void OnNotify(int id, UINT code) = 0;  // TCN_SELCHANGE
};

class DialogView {
 public:
  virtual ~DialogView() = default;
  virtual const DialogTemplate& Template() const = 0;
  bool Has(int id) const { return Template().IndexOf(id) >= 0; }

  virtual std::u16string Title() const = 0;
  virtual void SetTitle(std::u16string_view title) = 0;

  // Every operation on an id the dialog lacks, or on a control of another kind, does
  // nothing and returns false, -1 or an empty value.
  virtual std::u16string Text(int id) const = 0;
  virtual bool SetText(int id, std::u16string_view text) = 0;
  virtual bool IsEnabled(int id) const = 0;
  virtual bool Enable(int id, bool enable) = 0;

  virtual UINT Check(int id) const = 0;
  // Checking a radio button clears the other radios of its group box.
  virtual bool SetCheck(int id, UINT state) = 0;

  virtual bool ComboReset(int id) = 0;
  virtual int ComboAdd(int id, std::u16string_view text) = 0;  // the new index, or -1
  virtual int ComboCount(int id) const = 0;
  virtual std::u16string ComboText(int id, int index) const = 0;
  virtual bool ComboSetData(int id, int index, LPARAM data) = 0;
  virtual std::optional<LPARAM> ComboData(int id, int index) const = 0;
  // index -1 clears the selection; false for an index out of range (selection cleared).
  virtual bool ComboSelect(int id, int index) = 0;
  virtual int ComboSelection(int id) const = 0;  // -1: none

  virtual int TabInsert(int id, int index, std::u16string_view text) = 0;  // index or -1
  virtual int TabCount(int id) const = 0;
  virtual std::u16string TabText(int id, int index) const = 0;
  virtual int TabSelection(int id) const = 0;  // -1: none
  virtual int TabSelect(int id, int index) = 0;  // previous selection, or -1

  virtual bool TrackbarSetRange(int id, int min, int max) = 0;
  virtual bool TrackbarSetPos(int id, int pos) = 0;  // clamped to the range
  virtual bool TrackbarSetTicFreq(int id, int freq) = 0;
  virtual int TrackbarPos(int id) const = 0;
  virtual int TrackbarMin(int id) const = 0;
  virtual int TrackbarMax(int id) const = 0;

  // Shows the dialog and works it until Stop; owner is the dialog's owner window.
  virtual void RunModal(HWND owner) = 0;
  virtual void Stop() = 0;
};

// Makes the view of one dialog. The GTK one is the default; tests put in their own.
using DialogViewFactory =
    std::function<std::unique_ptr<DialogView>(const DialogTemplate&, DialogEvents&)>;
void SetDialogViewFactory(DialogViewFactory factory);  // empty: back to GTK

// The GTK view; null when GTK has no display.
std::unique_ptr<DialogView> MakeGtkDialogView(const DialogTemplate& dialog, DialogEvents& events);

// The state of every control kept in memory, with the user's actions on it. Both views
// are built on it: the GTK view mirrors each change into its widgets.
class MemoryDialogView : public DialogView {
 public:
  MemoryDialogView(const DialogTemplate& dialog, DialogEvents& events);

  const DialogTemplate& Template() const override { return dialog_; }
  std::u16string Title() const override { return title_; }
  void SetTitle(std::u16string_view title) override;
  std::u16string Text(int id) const override;
  bool SetText(int id, std::u16string_view text) override;
  bool IsEnabled(int id) const override;
  bool Enable(int id, bool enable) override;
  UINT Check(int id) const override;
  bool SetCheck(int id, UINT state) override;
  bool ComboReset(int id) override;
  int ComboAdd(int id, std::u16string_view text) override;
  int ComboCount(int id) const override;
  std::u16string ComboText(int id, int index) const override;
  bool ComboSetData(int id, int index, LPARAM data) override;
  std::optional<LPARAM> ComboData(int id, int index) const override;
  bool ComboSelect(int id, int index) override;
  int ComboSelection(int id) const override;
  int TabInsert(int id, int index, std::u16string_view text) override;
  int TabCount(int id) const override;
  std::u16string TabText(int id, int index) const override;
  int TabSelection(int id) const override;
  int TabSelect(int id, int index) override;
  bool TrackbarSetRange(int id, int min, int max) override;
  bool TrackbarSetPos(int id, int pos) override;
  bool TrackbarSetTicFreq(int id, int freq) override;
  int TrackbarPos(int id) const override;
  int TrackbarMin(int id) const override;
  int TrackbarMax(int id) const override;

 protected:
  struct ControlState {
    std::u16string text;
    bool enabled = true;
    UINT check = 0;
    std::vector<std::u16string> items;  // combo items or tab names
    std::vector<LPARAM> data;
    int selection = -1;
    int min = 0, max = 100, pos = 0, ticFreq = 1;
  };

  // The state of a control of one of the kinds, or null.
  ControlState* Find(int id, std::initializer_list<ControlKind> kinds);
  const ControlState* Find(int id, std::initializer_list<ControlKind> kinds) const;
  ControlKind KindOf(int id) const;
  const ControlState& StateAt(int index) const { return controls_[index]; }

  // What a user does; each changes the state, then tells the procedure. Return false
  // when the control cannot take the action (missing, disabled, wrong kind).
  bool UserClick(int id);
  bool UserSelectComboItem(int id, int index);
  bool UserSelectTab(int id, int index);
  bool UserMoveTrackbar(int id, int pos);
  void UserEnter();   // the default button
  void UserCancel();  // Esc or the close box

  // Called after the program changed a control, for views that show it.
  virtual void Changed(int /*id*/) {}
  virtual void TitleChanged() {}

  DialogEvents& events() { return events_; }

 private:
  const DialogTemplate& dialog_;
  DialogEvents& events_;
  std::u16string title_;
  std::vector<ControlState> controls_;
};

}  // namespace sw::ui
