// Controller of the clock's root frame: scales the model by the clock's size and moves it
// to the centre of the clock's placement square, and keeps that square around the centre
// whenever the size or the placement changes.
#pragma once

#include "document/ControlHolder.h"
#include "render/DS_Frame.h"

class DS_ClockConstructor;

class AC_Static : public DS_AnimationBase {
 public:
  // Listens to the owner's size (run at once, which sets the square) and placement.
  explicit AC_Static(DS_ClockConstructor* owner);
  // Detaches the listeners; the owner must still exist.
  ~AC_Static() override = default;

  // world = base x scale x translation.
  void Animate(DS_Frame* frame) override;

  // The square centre -/+ value / 2 (recorded in each side's history, nobody else told);
  // then the scale follows the owner's size.
  void OnSizeChanged(unsigned int value);
  // The square again around the centre, and the translation to the centre.
  void OnPositionChanged();

  DS_ClockConstructor* owner;  // not owned
  ControlHolder listeners;
  D3DXMATRIX scale;
  D3DXMATRIX translation;

 private:
  void PlaceSquare(unsigned int size);
};
