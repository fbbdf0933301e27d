// A parameter holding one value of type T.
#pragma once

#include <string>

#include "document/MediaParam.h"
#include "platform/win32/wintypes.h"

// The wide string of the document's parameters.
using ds_string = std::u16string;

// Value equality as the parameters see it: field by field (floats compare as floats, so a
// NaN never equals anything and always announces a change).
template <class T>
inline bool MediaValueEqual(const T& a, const T& b) {
  return a == b;
}
inline bool MediaValueEqual(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }

template <class T>
class MediaParamTB : public MediaParam {
 public:
  MediaParamTB() : value_() {}
  explicit MediaParamTB(const T& value) : value_(value) {}
  // Takes the value only; the copy starts with no observers.
  MediaParamTB(const MediaParamTB& other) : MediaParam(), value_(other.value_) {}
  // Stores the other value without announcing it; observers stay.
  MediaParamTB& operator=(const MediaParamTB& other) {
    if (this != &other) SetRaw(other.value_);
    return *this;
  }

  const T& Get() const { return value_; }

  // Stores the value without announcing it (readers, raw copies).
  virtual void SetRaw(const T& value) { value_ = value; }

  // Stores the value and notifies every observer except source; when the value equals the
  // stored one nothing happens. Returns whether the value changed.
  bool Set(const T& value, MediaControl* source = nullptr) {
    if (MediaValueEqual(value, value_)) return false;
    SetAndNotify(value, source);
    return true;
  }

  // Stores the value and notifies every observer except source, without comparing first.
  void SetAndNotify(const T& value, MediaControl* source) {
    value_ = value;
    NotifyChanged(source);
  }

 private:
  T value_;
};
