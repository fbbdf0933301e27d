// Observers of parameters.
#pragma once

#include "document/MediaParam.h"

class MediaControl {
 public:
  MediaControl() = default;
  MediaControl(const MediaControl&) = delete;
  MediaControl& operator=(const MediaControl&) = delete;
  virtual ~MediaControl() = default;

  // The observed parameter is being destroyed.
  virtual void Detach() {}
  virtual bool IsBlocking() const { return false; }
  // The observed value has changed; source is the observer that made the change, or null.
  virtual void OnChanged(MediaControl* source) = 0;

  // OnChanged(source) unless this observer is the source itself.
  void NotifyUnlessSource(MediaControl* source) {
    if (source != this) OnChanged(source);
  }
};

// An observer bound to one parameter of class P. Constructing it with a parameter appends
// it to that parameter's observers; destroying it removes it again unless the parameter
// went first (then param is null and nothing is touched).
template <class P>
class MediaControlT : public MediaControl {
 public:
  explicit MediaControlT(P* param = nullptr) : param_(param) {
    if (param_) param_->AddObserver(this);
  }
  ~MediaControlT() override {
    if (param_) param_->RemoveObserver(this);
  }
  void Detach() override { param_ = nullptr; }
  P* param() const { return param_; }

 protected:
  P* param_;
};
