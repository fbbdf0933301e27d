/*
 * Copies, hit-tests, reads and writes a rectangle's six integer parameters. The stream sees them
 * as ULongs, cast to and from int.
 */
#include "document/MediaRectangle.h"

#include <cstdint>

#include "document/DS_IOF_Virtual.h"

void MediaRectangle::Assign(const MediaRectangle& other) {
  left.SetRaw(other.left.Get());
  right.SetRaw(other.right.Get());
  top.SetRaw(other.top.Get());
  bottom.SetRaw(other.bottom.Get());
  extraA.SetRaw(other.extraA.Get());
  extraB.SetRaw(other.extraB.Get());
}

bool MediaRectangle::ContainsViewPoint(float px, float py) const {
  // Every edge counts as inside. With left 0 and right 10, px 10 is inside and 10.5 is not.
  return static_cast<float>(left.Get()) <= px && px <= static_cast<float>(right.Get()) &&
         static_cast<float>(top.Get()) <= py && py <= static_cast<float>(bottom.Get());
}

void MediaRectangle::Read(DS_IOF_Virtual& stream) {
  std::uint32_t v[6];
  // All six values are read before any is stored, so a document that ends early changes nothing.
  for (auto& x : v) stream.ReadULong(x);
  MediaParamTB<int>* const fields[6] = {&left, &right, &top, &bottom, &extraA, &extraB};
  // The cast turns large unsigned values negative. A stored 4294967295 reads back as -1.
  for (int i = 0; i < 6; ++i) fields[i]->SetRaw(static_cast<int>(v[i]));
}

void MediaRectangle::Write(DS_IOF_Virtual& stream) const {
  const MediaParamTB<int>* const fields[6] = {&left, &right, &top, &bottom, &extraA, &extraB};
  for (const auto* p : fields) stream.WriteULong(static_cast<std::uint32_t>(p->Get()));
}
