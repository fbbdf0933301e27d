#include "document/MediaParam.h"

#include <algorithm>

#include "document/MediaControl.h"

MediaParam::~MediaParam() {
  // Index walk: a Detach that touches the list cannot invalidate the walk.
  for (std::size_t i = 0; i < observers_.size(); ++i) {
    if (observers_[i]) observers_[i]->Detach();
  }
}

void MediaParam::Edit(void*, MediaControl*) {}

void MediaParam::AddObserver(MediaControl* observer) { observers_.push_back(observer); }

void MediaParam::RemoveObserver(MediaControl* observer) {
  std::erase(observers_, observer);
}

void MediaParam::NotifyChanged(MediaControl* source) {
  // An observer may add or remove observers while it runs: walk the list as it was when
  // the change was announced, skipping any observer that has left it meanwhile.
  const std::vector<MediaControl*> snapshot = observers_;
  for (MediaControl* observer : snapshot) {
    if (observer && std::find(observers_.begin(), observers_.end(), observer) != observers_.end()) {
      observer->NotifyUnlessSource(source);
    }
  }
}
