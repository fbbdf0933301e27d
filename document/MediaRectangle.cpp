#include "document/MediaRectangle.h"

void MediaRectangle::Assign(const MediaRectangle& other) {
  left.SetRaw(other.left.Get());
  right.SetRaw(other.right.Get());
  top.SetRaw(other.top.Get());
  bottom.SetRaw(other.bottom.Get());
  extraA.SetRaw(other.extraA.Get());
  extraB.SetRaw(other.extraB.Get());
}

bool MediaRectangle::ContainsViewPoint(float px, float py) const {
  return static_cast<float>(left.Get()) <= px && px <= static_cast<float>(right.Get()) &&
         static_cast<float>(top.Get()) <= py && py <= static_cast<float>(bottom.Get());
}
