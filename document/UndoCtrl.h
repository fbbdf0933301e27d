// Undo controllers: observers that keep the history of a parameter's values.
#pragma once

#include "document/MediaControl.h"
#include "document/MediaParamTB.h"
#include "document/UndoHistory.h"

class UndoCtrl : public MediaControl {
 public:
  virtual void Undo() = 0;
  virtual void Redo() = 0;
  virtual void Checkpoint() = 0;
};

// The undo history of one typed parameter; embedded in it as its first observer.
template <class T>
class UndoCtrlT : public UndoCtrl {
 public:
  // Registers with param (when given) and takes its value as current.
  explicit UndoCtrlT(MediaParamTB<T>* param) : param_(param) {
    if (param_) {
      param_->AddObserver(this);
      OnChanged(nullptr);
    }
  }

  // Leaves the parameter's list unless the parameter went first.
  ~UndoCtrlT() override {
    if (param_) param_->RemoveObserver(this);
  }

  void Detach() override { param_ = nullptr; }
  void OnChanged(MediaControl*) override {
    if (param_) current_ = param_->Get();
  }
  void Checkpoint() override { history_.Push(current_); }
  void Undo() override {
    history_.StepOlder(current_);
    WriteBack();
  }
  void Redo() override {
    history_.StepNewer(current_);
    WriteBack();
  }

  const T& current() const { return current_; }
  MediaParamTB<T>* param() const { return param_; }
  const UndoHistory<T>& history() const { return history_; }

 private:
  // Puts current back into the parameter and tells its other observers, when it differs.
  void WriteBack() {
    if (param_ && !MediaValueEqual(current_, param_->Get())) param_->SetAndNotify(current_, this);
  }

  T current_{};
  MediaParamTB<T>* param_;
  UndoHistory<T> history_;
};
