// A rectangle in view pixels: four typed parameters, each with its own observers and undo
// history, and two further values whose meaning the owner gives.
#pragma once

#include "document/MediaParam.h"
#include "document/MediaParamT.h"

class DS_IOF_Virtual;

class MediaRectangle : public MediaParam {
 public:
  MediaRectangle() = default;
  // Values only: fresh observers and histories.
  MediaRectangle(const MediaRectangle& other) = default;
  MediaRectangle& operator=(const MediaRectangle&) = delete;

  // Takes the other rectangle's values. Each side's undo history takes its new value as
  // the current one; no other observer is told. The extra values are stored raw.
  void Assign(const MediaRectangle& other);

  // Whether a view-pixel point lies inside; every edge is inside.
  bool ContainsViewPoint(float px, float py) const;
  // Whether a back-buffer point lies inside: toView(x, y) maps it into view pixels and
  // returns a point with x and y members.
  template <class BackBufferToView>
  bool Contains(float x, float y, BackBufferToView&& toView) const {
    const auto p = toView(x, y);
    return ContainsViewPoint(p.x, p.y);
  }

  // Six ULong values: left, right, top, bottom, extraA, extraB. Reading stores them raw
  // (each side's undo history takes its value as the current one), all six or none.
  void Read(DS_IOF_Virtual& stream);
  void Write(DS_IOF_Virtual& stream) const;

  MediaParamT<int> left, right, top, bottom;
  MediaParamTB<int> extraA, extraB;
};
