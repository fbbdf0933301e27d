// The observers an object made for itself, owned and deleted together.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "document/DS_FunLightCtrl.h"
#include "document/MediaControl.h"

class ControlHolder {
 public:
  ControlHolder() = default;
  explicit ControlHolder(void* owner) : owner_(owner) {}
  ControlHolder(const ControlHolder&) = delete;
  ControlHolder& operator=(const ControlHolder&) = delete;
  // Deletes every control in list order, then the owner when it is owned.
  ~ControlHolder();

  void* owner() const { return owner_; }
  // Not owned.
  void SetOwner(void* owner) {
    owner_ = owner;
    deleteOwner_ = nullptr;
  }
  // Owned: deleted after the controls.
  template <class O>
  void TakeOwner(std::unique_ptr<O> owner) {
    owner_ = owner.get();
    deleteOwner_ = [p = owner.release()] { delete p; };
  }
  bool ownsOwner() const { return static_cast<bool>(deleteOwner_); }

  // Takes ownership of a control (already registered with its parameter).
  template <class Ctrl>
  Ctrl* Add(std::unique_ptr<Ctrl> control) {
    Ctrl* raw = control.get();
    controls_.push_back(std::move(control));
    return raw;
  }
  // Makes a control, which registers with its parameter, and keeps it.
  template <class Ctrl, class... Args>
  Ctrl* Make(Args&&... args) {
    return Add(std::make_unique<Ctrl>(std::forward<Args>(args)...));
  }
  // An observer of param that calls target's callback (no value) on every change.
  template <class C>
  DS_FunLightCtrl2<C>* AttachFunCtrl2(MediaParam& param, C* target, void (C::*callback)()) {
    return Make<DS_FunLightCtrl2<C>>(&param, callback, target);
  }

  const std::vector<std::unique_ptr<MediaControl>>& controls() const { return controls_; }

 private:
  void* owner_ = nullptr;
  std::function<void()> deleteOwner_;
  std::vector<std::unique_ptr<MediaControl>> controls_;
};
