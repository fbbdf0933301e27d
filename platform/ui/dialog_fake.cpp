/*
 * Runs dialogs on in-memory views for tests. While a FakeDialogs object lives, its factory records
 * each opened dialog id and gives the view that id's script. Destroying the object removes the
 * factory.
 */
#include "platform/ui/dialog_fake.h"

namespace sw::ui {

FakeDialogView::FakeDialogView(const DialogTemplate& dialog, DialogEvents& events, Script script)
    : MemoryDialogView(dialog, events), script_(std::move(script)) {}

int FakeDialogView::ticFrequency(int id) const {
  const ControlState* c = Find(id, {ControlKind::kTrackbar});
  return c ? c->ticFreq : 0;
}

void FakeDialogView::RunModal(HWND owner) {
  owner_ = owner;
  // Skipped when EndDialog already stopped the view.
  if (script_ && !stopped_) script_(*this);
  if (!stopped_) Close();
}

FakeDialogs::FakeDialogs() {
  SetDialogViewFactory([this](const DialogTemplate& dialog, DialogEvents& events) {
    opened_.push_back(dialog.id);
    auto it = scripts_.find(dialog.id);
    FakeDialogView::Script script = it == scripts_.end() ? nullptr : it->second;
    return std::make_unique<FakeDialogView>(dialog, events, std::move(script));
  });
}

FakeDialogs::~FakeDialogs() { SetDialogViewFactory(nullptr); }

}  // namespace sw::ui
