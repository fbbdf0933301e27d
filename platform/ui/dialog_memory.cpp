/*
 * Keeps the state of every control of one dialog in memory and changes it in two ways: through the
 * program's setter calls, and through the User* methods that act as the person at the dialog.
 * State lives in controls_, which holds one ControlState per template control at the same index.
 * Every access goes through Find, which maps a control id to that index and rejects controls of
 * the wrong kind. Most setters call Changed (or TitleChanged) after the change, so a view that
 * draws the dialog can follow. The User* methods change the state first and only then report to
 * events_, so the procedure reads the new state.
 */
#include <algorithm>

#include "platform/ui/dialog_view.h"
#include "platform/ui/dialogs.h"

namespace sw::ui {

using K = ControlKind;

// dialog_ is a reference, so the template must outlive the view; templates from FindDialogTemplate
// live in static storage.
MemoryDialogView::MemoryDialogView(const DialogTemplate& dialog, DialogEvents& events)
    : dialog_(dialog), events_(events), title_(dialog.title) {
  // controls_ runs parallel to dialog.controls: index i of one is index i of the other, which Find
  // and SetCheck rely on. Only the text comes from the template; enabled, check and the rest start
  // at ControlState's defaults.
  controls_.resize(dialog.controls.size());
  for (size_t i = 0; i < controls_.size(); ++i) controls_[i].text = dialog.controls[i].text;
}

MemoryDialogView::ControlState* MemoryDialogView::Find(int id,
                                                       std::initializer_list<ControlKind> kinds) {
  int i = dialog_.IndexOf(id);
  if (i < 0) return nullptr;
  // An empty kinds list accepts any kind. For example, Check(1021) in dialog 2214 finds a
  // trackbar, which is neither a check box nor a radio, so Find returns null and Check returns
  // BST_UNCHECKED.
  if (kinds.size() && std::find(kinds.begin(), kinds.end(), dialog_.controls[i].kind) == kinds.end())
    return nullptr;
  return &controls_[i];
}

const MemoryDialogView::ControlState* MemoryDialogView::Find(
    int id, std::initializer_list<ControlKind> kinds) const {
  // The const overload reuses the mutable lookup; that lookup writes nothing, so the cast only
  // shares the code.
  return const_cast<MemoryDialogView*>(this)->Find(id, kinds);
}

ControlKind MemoryDialogView::KindOf(int id) const {
  int i = dialog_.IndexOf(id);
  // An unknown id reports kStatic, so a caller testing for kRadio or kCheckBox sees no match.
  return i < 0 ? K::kStatic : dialog_.controls[i].kind;
}

void MemoryDialogView::SetTitle(std::u16string_view title) {
  title_ = title;
  TitleChanged();
}

std::u16string MemoryDialogView::Text(int id) const {
  const ControlState* c = Find(id, {});
  return c ? c->text : std::u16string();
}

bool MemoryDialogView::SetText(int id, std::u16string_view text) {
  ControlState* c = Find(id, {});
  if (!c) return false;
  c->text = text;
  Changed(id);
  return true;
}

bool MemoryDialogView::IsEnabled(int id) const {
  const ControlState* c = Find(id, {});
  return c && c->enabled;
}

bool MemoryDialogView::Enable(int id, bool enable) {
  ControlState* c = Find(id, {});
  if (!c) return false;
  c->enabled = enable;
  Changed(id);
  return true;
}

UINT MemoryDialogView::Check(int id) const {
  const ControlState* c = Find(id, {K::kCheckBox, K::kRadio});
  return c ? c->check : BST_UNCHECKED;
}

bool MemoryDialogView::SetCheck(int id, UINT state) {
  ControlState* c = Find(id, {K::kCheckBox, K::kRadio});
  if (!c) return false;
  // Any nonzero state is stored as BST_CHECKED; for example, 2 becomes 1.
  c->check = state ? BST_CHECKED : BST_UNCHECKED;
  // Only checking a radio affects other controls; unchecking one leaves its siblings alone.
  // Siblings are the radios with the same parent group index. In dialog 201, checking 2008 clears
  // 2007 (both sit under index 2), and 2007 gets its own Changed before 2008's.
  if (c->check && KindOf(id) == K::kRadio) {
    const int parent = dialog_.controls[dialog_.IndexOf(id)].parent;
    for (size_t i = 0; i < controls_.size(); ++i) {
      const DialogControl& other = dialog_.controls[i];
      if (other.kind == K::kRadio && other.parent == parent && other.id != id &&
          controls_[i].check) {
        controls_[i].check = BST_UNCHECKED;
        Changed(other.id);
      }
    }
  }
  Changed(id);
  return true;
}

bool MemoryDialogView::ComboReset(int id) {
  ControlState* c = Find(id, {K::kComboList});
  if (!c) return false;
  // items and data are cleared together so they keep the same length, which ComboSetData and
  // ComboData use as their bound.
  c->items.clear();
  c->data.clear();
  c->selection = -1;
  Changed(id);
  return true;
}

int MemoryDialogView::ComboAdd(int id, std::u16string_view text) {
  ControlState* c = Find(id, {K::kComboList});
  if (!c) return -1;
  c->items.emplace_back(text);
  // Each item starts with data 0. The return is the new last index, e.g. 2 for the third item
  // added.
  c->data.push_back(0);
  Changed(id);
  return static_cast<int>(c->items.size()) - 1;
}

int MemoryDialogView::ComboCount(int id) const {
  const ControlState* c = Find(id, {K::kComboList});
  return c ? static_cast<int>(c->items.size()) : -1;
}

std::u16string MemoryDialogView::ComboText(int id, int index) const {
  const ControlState* c = Find(id, {K::kComboList});
  if (!c || index < 0 || index >= static_cast<int>(c->items.size())) return {};
  return c->items[index];
}

bool MemoryDialogView::ComboSetData(int id, int index, LPARAM data) {
  ControlState* c = Find(id, {K::kComboList});
  if (!c || index < 0 || index >= static_cast<int>(c->data.size())) return false;
  // No Changed call follows; only the item data changes.
  c->data[index] = data;
  return true;
}

std::optional<LPARAM> MemoryDialogView::ComboData(int id, int index) const {
  const ControlState* c = Find(id, {K::kComboList});
  if (!c || index < 0 || index >= static_cast<int>(c->data.size())) return std::nullopt;
  return c->data[index];
}

bool MemoryDialogView::ComboSelect(int id, int index) {
  ControlState* c = Find(id, {K::kComboList});
  if (!c) return false;
  // Both -1 and an out-of-range index clear the selection and return false. With 3 items, index 5
  // leaves the selection at -1.
  bool valid = index >= 0 && index < static_cast<int>(c->items.size());
  c->selection = valid ? index : -1;
  Changed(id);
  return valid;
}

int MemoryDialogView::ComboSelection(int id) const {
  const ControlState* c = Find(id, {K::kComboList});
  return c ? c->selection : -1;
}

int MemoryDialogView::TabInsert(int id, int index, std::u16string_view text) {
  ControlState* c = Find(id, {K::kTabs});
  if (!c || index < 0) return -1;
  // An index past the end appends: with 2 tabs, index 9 inserts at 2 and returns 2.
  index = std::min(index, static_cast<int>(c->items.size()));
  c->items.insert(c->items.begin() + index, std::u16string(text));
  // The first tab inserted becomes selected. Inserting at or before the selected tab shifts the
  // selection so the same tab stays selected: with selection 1, inserting at 0 gives 2. Tabs use
  // items only and leave data empty.
  if (c->selection < 0)
    c->selection = 0;
  else if (index <= c->selection)
    ++c->selection;
  Changed(id);
  return index;
}

int MemoryDialogView::TabCount(int id) const {
  const ControlState* c = Find(id, {K::kTabs});
  return c ? static_cast<int>(c->items.size()) : 0;
}

std::u16string MemoryDialogView::TabText(int id, int index) const {
  const ControlState* c = Find(id, {K::kTabs});
  if (!c || index < 0 || index >= static_cast<int>(c->items.size())) return {};
  return c->items[index];
}

int MemoryDialogView::TabSelection(int id) const {
  const ControlState* c = Find(id, {K::kTabs});
  return c ? c->selection : -1;
}

int MemoryDialogView::TabSelect(int id, int index) {
  ControlState* c = Find(id, {K::kTabs});
  if (!c || index < 0 || index >= static_cast<int>(c->items.size())) return -1;
  // Returns the old selection even when it equals the new one.
  int previous = c->selection;
  c->selection = index;
  Changed(id);
  return previous;
}

bool MemoryDialogView::TrackbarSetRange(int id, int min, int max) {
  ControlState* c = Find(id, {K::kTrackbar});
  if (!c) return false;
  c->min = min;
  // max is raised to min when smaller, which std::clamp needs (lo <= hi). A range of (10, 5)
  // becomes 10..10, and pos becomes 10.
  c->max = std::max(min, max);
  c->pos = std::clamp(c->pos, c->min, c->max);
  Changed(id);
  return true;
}

bool MemoryDialogView::TrackbarSetPos(int id, int pos) {
  ControlState* c = Find(id, {K::kTrackbar});
  if (!c) return false;
  // The default range from ControlState is 0..100, so before any TrackbarSetRange a pos of 150
  // becomes 100.
  c->pos = std::clamp(pos, c->min, c->max);
  Changed(id);
  return true;
}

bool MemoryDialogView::TrackbarSetTicFreq(int id, int freq) {
  ControlState* c = Find(id, {K::kTrackbar});
  if (!c) return false;
  // Zero or negative frequencies become 1.
  c->ticFreq = std::max(1, freq);
  Changed(id);
  return true;
}

int MemoryDialogView::TrackbarPos(int id) const {
  const ControlState* c = Find(id, {K::kTrackbar});
  return c ? c->pos : 0;
}

int MemoryDialogView::TrackbarMin(int id) const {
  const ControlState* c = Find(id, {K::kTrackbar});
  return c ? c->min : 0;
}

int MemoryDialogView::TrackbarMax(int id) const {
  const ControlState* c = Find(id, {K::kTrackbar});
  return c ? c->max : 0;
}

bool MemoryDialogView::UserClick(int id) {
  ControlState* c = Find(id, {K::kButton, K::kDefaultButton, K::kCheckBox, K::kRadio});
  // Disabled or hidden controls ignore clicks. Find has already matched the id, so IndexOf(id) is
  // a valid index here.
  if (!c || !c->enabled || dialog_.controls[dialog_.IndexOf(id)].hidden) return false;
  // The check box flips, or the radio is checked and its siblings cleared through SetCheck, before
  // OnCommand runs, so the procedure reads the new check state.
  if (KindOf(id) == K::kCheckBox) SetCheck(id, c->check ? BST_UNCHECKED : BST_CHECKED);
  if (KindOf(id) == K::kRadio) SetCheck(id, BST_CHECKED);
  events_.OnCommand(id, BN_CLICKED);
  return true;
}

bool MemoryDialogView::UserSelectComboItem(int id, int index) {
  ControlState* c = Find(id, {K::kComboList});
  // Unlike ComboSelect, -1 is refused here. Choosing the current item again still sends
  // CBN_SELCHANGE.
  if (!c || !c->enabled || index < 0 || index >= static_cast<int>(c->items.size())) return false;
  c->selection = index;
  Changed(id);
  events_.OnCommand(id, CBN_SELCHANGE);
  return true;
}

bool MemoryDialogView::UserSelectTab(int id, int index) {
  ControlState* c = Find(id, {K::kTabs});
  if (!c || !c->enabled || index < 0 || index >= static_cast<int>(c->items.size())) return false;
  // Choosing the current tab succeeds without a notification.
  if (index == c->selection) return true;
  c->selection = index;
  Changed(id);
  events_.OnNotify(id, TCN_SELCHANGE);
  return true;
}

bool MemoryDialogView::UserMoveTrackbar(int id, int pos) {
  ControlState* c = Find(id, {K::kTrackbar});
  if (!c || !c->enabled) return false;
  // Only the state changes and Changed runs; no event reaches events_.
  c->pos = std::clamp(pos, c->min, c->max);
  Changed(id);
  return true;
}

void MemoryDialogView::UserEnter() {
  const ControlState* ok = Find(IDOK, {});
  // A dialog without an IDOK control still gets IDOK on Enter; only a disabled OK control stops
  // it.
  if (!ok || ok->enabled) events_.OnCommand(IDOK, BN_CLICKED);
}

// IDCANCEL is sent whether or not the dialog has such a control, and whatever its enabled state.
void MemoryDialogView::UserCancel() { events_.OnCommand(IDCANCEL, BN_CLICKED); }

}  // namespace sw::ui
