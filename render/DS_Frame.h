// Scene-graph node: bounding values, world and base matrices, an optional animation
// controller and child frames.
#pragma once

#include <vector>

#include "platform/d3dx9/d3dx9math.h"

class DS_Frame;

// Animation controller of a frame: writes the world matrix of the frame that owns it.
class DS_AnimationBase {
 public:
  DS_AnimationBase() = default;
  DS_AnimationBase(const DS_AnimationBase&) = delete;
  DS_AnimationBase& operator=(const DS_AnimationBase&) = delete;
  virtual ~DS_AnimationBase() = default;
  virtual void Animate(DS_Frame* frame) = 0;
  virtual void SetScalar(float value) { scalar = value; }

  float scalar = 0.0f;
};

class DS_Frame {
 public:
  DS_Frame();
  // A copy takes the matrices, bounds, flag and the same child pointers. It does not
  // take the controller: a controller belongs to exactly one frame, which deletes it.
  DS_Frame(const DS_Frame& other);
  DS_Frame& operator=(const DS_Frame& other);
  // Deletes the controller; the child frames are not touched.
  ~DS_Frame();

  // world = (controller's matrix, or base) x parentWorld, then every child in order.
  void UpdateWorld(const D3DXMATRIX* parentWorld);
  // Deletes the direct children (not their own children) and this frame's controller.
  void DestroyTree();
  // Installs a controller (owned; the previous one is deleted).
  void SetController(DS_AnimationBase* c);

  float bounds[4] = {0, 0, 0, 0};  // radius, centre x, y, z
  D3DXMATRIX world;
  D3DXMATRIX base;
  DS_AnimationBase* controller = nullptr;
  bool frontFirst = true;
  std::vector<DS_Frame*> children;
};

// Deletes every non-null frame of the range together with its controller; the frames'
// own children are not deleted.
void DeleteFrameList(DS_Frame* const* first, DS_Frame* const* last);
