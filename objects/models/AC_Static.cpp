/*
 * Keeps the clock's root frame sized and centred. The constructor hooks the owner's size and
 * placement. Each later change re-places the square's four sides around the placement centre
 * (extraA, extraB). It then refreshes the scale or translation matrix that Animate combines with
 * the frame's base.
 */
#include "objects/models/AC_Static.h"

#include <cstdint>

#include "objects/models/DS_ClockConstructor.h"

namespace {

// Example: centre 2147483647 with delta 1 gives -2147483648, the low 32 bits of the sum.
int Offset(int centre, std::int64_t delta) {
  // Wraps like the 32-bit arithmetic of the document's values, without overflow.
  return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::int64_t>(centre) + delta));
}

}  // namespace

AC_Static::AC_Static(DS_ClockConstructor* o) : owner(o) {
  D3DXMatrixIdentity(&scale);
  D3DXMatrixIdentity(&translation);
  listeners.SetOwner(this);
  auto* onSize = listeners.Make<DS_FunLightCtrl<unsigned int, AC_Static>>(&owner->size, &AC_Static::OnSizeChanged, this);
  onSize->OnChanged(nullptr);
  listeners.AttachFunCtrl2(owner->placement, this, &AC_Static::OnPositionChanged);
  const MediaRectangle& p = owner->placement;
  D3DXMatrixTranslation(&translation, static_cast<float>(p.extraA.Get()), static_cast<float>(p.extraB.Get()), 0);
  const float s = static_cast<float>(owner->size.Get());
  D3DXMatrixScaling(&scale, s, s, s);
}

void AC_Static::Animate(DS_Frame* frame) {
  D3DXMATRIX m;
  D3DXMatrixMultiply(&m, &frame->base, &scale);
  D3DXMatrixMultiply(&frame->world, &m, &translation);
}

void AC_Static::PlaceSquare(unsigned int size) {
  // Half the size, rounded down: size 51 puts the sides at centre -25 and +25, so an odd size
  // loses one unit.
  const std::int64_t h = size / 2;
  MediaRectangle& p = owner->placement;
  const int cx = p.extraA.Get(), cy = p.extraB.Get();
  p.left.SetRaw(Offset(cx, -h));
  p.right.SetRaw(Offset(cx, h));
  p.top.SetRaw(Offset(cy, -h));
  p.bottom.SetRaw(Offset(cy, h));
}

void AC_Static::OnSizeChanged(unsigned int value) {
  PlaceSquare(value);
  const float s = static_cast<float>(owner->size.Get());
  D3DXMatrixScaling(&scale, s, s, s);
}

void AC_Static::OnPositionChanged() {
  PlaceSquare(owner->size.Get());
  const MediaRectangle& p = owner->placement;
  D3DXMatrixTranslation(&translation, static_cast<float>(p.extraA.Get()), static_cast<float>(p.extraB.Get()), 0);
}
