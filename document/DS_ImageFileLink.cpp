#include "document/DS_ImageFileLink.h"

void DS_ImageFileLink::UndoImage::OnChanged(MediaControl*) {
  if (link_ && !(link_->GetKey() == current_)) current_ = link_->GetKey();
}

void DS_ImageFileLink::UndoImage::Undo() {
  history_.StepOlder(current_);
  WriteBack();
}

void DS_ImageFileLink::UndoImage::Redo() {
  history_.StepNewer(current_);
  WriteBack();
}

void DS_ImageFileLink::UndoImage::WriteBack() {
  if (!link_) return;
  link_->SetKeyRaw(current_);
  link_->NotifyChanged(this);
}

DS_ImageFileLink::DS_ImageFileLink(const DS_FileLink3& other) : DS_FileLink3(other), undo_(this) {
  AddObserver(&undo_);
  undo_.OnChanged(nullptr);
}

DS_ImageFileLink& DS_ImageFileLink::operator=(const DS_FileLink3& other) {
  SetKeyRaw(other.GetKey());
  undo_.OnChanged(nullptr);
  return *this;
}

DS_ImageFileLink::~DS_ImageFileLink() {
  RemoveObserver(&undo_);
  undo_.Detach();
}

void DS_ImageFileLink::Edit(void*, MediaControl*) {
  const std::u16string path = MakeEmptyPath();
  if (path.empty()) return;
  // A path source that answers would have the resource manager add the picture here and
  // take over its key; ours never answers.
}

std::u16string MakeEmptyPath() { return {}; }
