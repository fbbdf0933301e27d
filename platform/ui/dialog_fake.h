// Dialogs without a display, for tests: each dialog runs on an in-memory view that a
// script works like a user (click, choose a combo item, switch a tab, move a trackbar).
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "platform/ui/dialog_view.h"

namespace sw::ui {

class FakeDialogView : public MemoryDialogView {
 public:
  using Script = std::function<void(FakeDialogView&)>;
  FakeDialogView(const DialogTemplate& dialog, DialogEvents& events, Script script);

  // False when the control cannot take the action (missing, disabled, hidden, wrong kind).
  bool Click(int id) { return UserClick(id); }
  bool SelectComboItem(int id, int index) { return UserSelectComboItem(id, index); }
  bool SelectTab(int id, int index) { return UserSelectTab(id, index); }
  bool MoveTrackbar(int id, int pos) { return UserMoveTrackbar(id, pos); }
  void PressEnter() { UserEnter(); }
  void Close() { UserCancel(); }

  HWND owner() const { return owner_; }
  bool ended() const { return stopped_; }
  int ticFrequency(int id) const;

  // Runs the script; a dialog still open afterwards is closed as by the close box.
  void RunModal(HWND owner) override;
  void Stop() override { stopped_ = true; }

 private:
  Script script_;
  HWND owner_ = nullptr;
  bool stopped_ = false;
};

// While one lives, every DialogBoxParamW runs on a fake view with the script given for
// its dialog id (none: the dialog is closed at once).
class FakeDialogs {
 public:
  FakeDialogs();
  ~FakeDialogs();
  FakeDialogs(const FakeDialogs&) = delete;
  FakeDialogs& operator=(const FakeDialogs&) = delete;

  void Script(int dialogId, FakeDialogView::Script script) { scripts_[dialogId] = std::move(script); }
  // The ids of the dialogs shown, in order.
  const std::vector<int>& opened() const { return opened_; }

 private:
  std::map<int, FakeDialogView::Script> scripts_;
  std::vector<int> opened_;
};

}  // namespace sw::ui
