// A typed parameter with its own undo history. The document's four-byte "unsigned long"
// values use ULONG (32 bits), never the platform's 64-bit unsigned long.
#pragma once

#include "document/MediaParamTB.h"
#include "document/UndoCtrl.h"

template <class T>
class MediaParamT : public MediaParamTB<T> {
 public:
  MediaParamT() : MediaParamTB<T>(), undo_(this) {}
  explicit MediaParamT(const T& value) : MediaParamTB<T>(value), undo_(this) {}
  // Takes the value only: fresh observers and a fresh history.
  MediaParamT(const MediaParamT& other) : MediaParamTB<T>(other.Get()), undo_(this) {}
  MediaParamT& operator=(const MediaParamT& other) {
    if (this != &other) SetRaw(other.Get());
    return *this;
  }

  // Stores the value without announcing it to anyone but the undo controller, which takes
  // it as the value of this moment ("assigned and recorded in the undo history"), so a
  // later checkpoint records what the parameter really holds.
  void SetRaw(const T& value) override {
    MediaParamTB<T>::SetRaw(value);
    undo_.OnChanged(nullptr);
  }

  UndoCtrlT<T>& undo() { return undo_; }
  const UndoCtrlT<T>& undo() const { return undo_; }

 private:
  UndoCtrlT<T> undo_;
};
