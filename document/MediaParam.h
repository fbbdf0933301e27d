// The observable parameter base: a holder of one value (in derived classes) with the list
// of observers that are told when the value changes.
#pragma once

#include <vector>

class MediaControl;

class MediaParam {
 public:
  MediaParam() = default;
  // A copy has a fresh, empty observer list: observers belong to one parameter.
  MediaParam(const MediaParam&) {}
  // Assigning keeps this parameter's observers.
  MediaParam& operator=(const MediaParam&) { return *this; }
  // Detaches every observer still registered, front to back; observers are never deleted.
  virtual ~MediaParam();

  // The editing hook; does nothing unless a parameter class gives it a meaning.
  virtual void Edit(void* argument, MediaControl* source);

  // Appends an observer (registration order is notification order).
  void AddObserver(MediaControl* observer);
  // Removes every occurrence of the observer.
  void RemoveObserver(MediaControl* observer);
  const std::vector<MediaControl*>& Observers() const { return observers_; }

  // Calls OnChanged(source) of every observer except source, front to back. A null source
  // notifies every observer. An observer removed while the walk runs is not called; one
  // added meanwhile is called from the next change on.
  void NotifyChanged(MediaControl* source);

 private:
  std::vector<MediaControl*> observers_;
};
