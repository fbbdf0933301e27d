// Two equal-size render-target textures drawn into alternately (ping-pong), so that a
// pass can read the picture drawn so far while it draws the next one; and the
// redirection of the device's render target to a texture and back.
#pragma once

#include "platform/d3d9/d3d9.h"

class RenderTargetPair {
 public:
  RenderTargetPair() = default;
  RenderTargetPair(const RenderTargetPair&) = delete;
  RenderTargetPair& operator=(const RenderTargetPair&) = delete;
  ~RenderTargetPair();

  // Two default-pool A8R8G8B8 targets of width x height (the old ones released); the
  // index is kept, so current is targets[index]. A failed creation leaves null targets.
  void Create(UINT width, UINT height);
  // Create, then level 0 of source scaled into level 0 of current (when source is set).
  void CreateFromTexture(IDirect3DTexture9* source, UINT width, UINT height);
  // Makes the other target current, sets it as render target 0 and clears it to opaque
  // black; returns the previous one (no reference added), which holds what was drawn
  // before. Without targets nothing is set or cleared and the result may be null.
  IDirect3DTexture9* Flip();
  // Keeps the device's render target 0 and depth-stencil surface, then draws into
  // level 0 of texture with no depth-stencil surface. A second save replaces the first.
  void SaveTarget(IDirect3DTexture9* texture);
  // Puts back the saved render target and depth-stencil surface and lets them go.
  void RestoreTarget();
  // Lets go of both targets (before a device reset); the saved surfaces are kept.
  void ReleaseTargets();
  // Takes the other pair's two targets and size in place of this pair's own (the other
  // pair is left without targets; each pair keeps its index). The targets taken are
  // cleared to transparent black, so they start as new ones would: a pair handed on
  // shows nothing of what its last owner drew.
  void TakeTargets(RenderTargetPair& other);
  // Whether both targets exist and are width x height.
  bool HasTargets(UINT width, UINT height) const;

  IDirect3DTexture9* GetCurrent() const { return current; }

  IDirect3DTexture9* current = nullptr;
  IDirect3DTexture9* targets[2] = {nullptr, nullptr};
  IDirect3DSurface9* savedTarget = nullptr;
  IDirect3DSurface9* savedDepth = nullptr;
  UINT width = 0, height = 0;
  int index = 0;

 private:
  void ReleaseSaved();
  void SetCurrent(IDirect3DTexture9* t);
};
