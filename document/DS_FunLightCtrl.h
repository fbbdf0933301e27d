// Observers that call back into another object when a parameter changes.
#pragma once

#include "document/MediaControl.h"
#include "document/MediaParamTB.h"

// Hands the parameter's new value to a member operation of target.
template <class T, class C>
class DS_FunLightCtrl : public MediaControlT<MediaParamTB<T>> {
 public:
  using Callback = void (C::*)(T);
  DS_FunLightCtrl(MediaParamTB<T>* param, Callback callback, C* target)
      : MediaControlT<MediaParamTB<T>>(param), callback_(callback), target_(target) {}
  void OnChanged(MediaControl*) override {
    if (this->param_ && target_) (target_->*callback_)(this->param_->Get());
  }

 private:
  Callback callback_;
  C* target_;
};

// Calls a member operation of target without passing the value.
template <class C>
class DS_FunLightCtrl2 : public MediaControlT<MediaParam> {
 public:
  using Callback = void (C::*)();
  DS_FunLightCtrl2(MediaParam* param, Callback callback, C* target)
      : MediaControlT<MediaParam>(param), callback_(callback), target_(target) {}
  void OnChanged(MediaControl*) override {
    if (target_) (target_->*callback_)();
  }

 private:
  Callback callback_;
  C* target_;
};
