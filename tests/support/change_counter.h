// A control that counts the change announcements of the parameter it observes.
#pragma once

#include "document/MediaControl.h"

template <class P = MediaParam>
class ChangeCounter : public MediaControlT<P> {
 public:
  using MediaControlT<P>::MediaControlT;
  void OnChanged(MediaControl*) override { ++calls; }
  int calls = 0;
};
