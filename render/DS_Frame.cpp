/*
 * Copies a frame without its controller, keeps one controller per frame and runs the world-matrix
 * pass. UpdateWorld takes the local matrix from the controller or from base, multiplies it by the
 * parent's world, then recurses into each non-null child with the result.
 */
#include "render/DS_Frame.h"

DS_Frame::DS_Frame() {
  D3DXMatrixIdentity(&world);
  D3DXMatrixIdentity(&base);
}

DS_Frame::DS_Frame(const DS_Frame& other)
    : world(other.world), base(other.base), frontFirst(other.frontFirst),
      children(other.children) {
  for (int i = 0; i < 4; ++i) bounds[i] = other.bounds[i];
}

DS_Frame& DS_Frame::operator=(const DS_Frame& other) {
  if (this == &other) return *this;
  for (int i = 0; i < 4; ++i) bounds[i] = other.bounds[i];
  world = other.world;
  base = other.base;
  frontFirst = other.frontFirst;
  children = other.children;
  // Our own controller stays ours; the other frame keeps its own.
  return *this;
}

DS_Frame::~DS_Frame() { delete controller; }

void DS_Frame::SetController(DS_AnimationBase* c) {
  // Installing the controller already held returns here, so it is not deleted and then kept as a
  // dangling pointer.
  if (c == controller) return;
  delete controller;
  controller = c;
}

void DS_Frame::UpdateWorld(const D3DXMATRIX* parentWorld) {
  if (controller)
    controller->Animate(this);
  else
    world = base;
  if (parentWorld) {
    D3DXMATRIX own = world;
    // own holds a copy because world is the output; own x parentWorld applies the local transform
    // first, then the parent's, in D3DX row-vector order.
    D3DXMatrixMultiply(&world, &own, parentWorld);
  }
  for (DS_Frame* child : children)
    if (child) child->UpdateWorld(&world);
}

void DS_Frame::DestroyTree() {
  DeleteFrameList(children.data(), children.data() + children.size());
  children.clear();
  delete controller;
  controller = nullptr;
}

void DeleteFrameList(DS_Frame* const* first, DS_Frame* const* last) {
  for (; first != last; ++first) delete *first;
}
