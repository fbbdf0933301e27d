/*
 * Runs two render-target textures that are drawn into in turn, and redirects render target 0.
 * Create, CreateFromTexture or TakeTargets supplies the pair. Flip switches the target being drawn
 * into and returns the other one for reading. SaveTarget and RestoreTarget bracket drawing into a
 * texture by holding the device's own target and depth surface. current holds a reference of its
 * own, taken in SetCurrent, apart from the references in targets.
 */
#include "render/RenderTargetPair.h"

#include "platform/d3dx9/d3dx9tex.h"
#include "render/CurrentDevice.h"

namespace {

template <class T>
void SafeReleaseOf(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

// Level 0 of a texture as render target 0; the surface reference is let go at once
// (the device keeps its own).
void SetTargetTexture(IDirect3DTexture9* texture) {
  IDirect3DSurface9* surface = nullptr;
  if (!texture || FAILED(texture->GetSurfaceLevel(0, &surface)) || !surface) return;
  CurrentDevice->SetRenderTarget(0, surface);
  surface->Release();
}

// Level 0 of each texture cleared to transparent black; the device's render target,
// depth-stencil surface and viewport are put back afterwards.
void ClearTextures(IDirect3DTexture9* const* textures, int count) {
  IDirect3DDevice9* d = CurrentDevice;
  if (!d) return;
  IDirect3DSurface9* target = nullptr;
  IDirect3DSurface9* depth = nullptr;
  D3DVIEWPORT9 viewport{};
  d->GetRenderTarget(0, &target);
  d->GetDepthStencilSurface(&depth);
  const bool hasViewport = SUCCEEDED(d->GetViewport(&viewport));
  // With no depth-stencil surface, the device's depth buffer, whose size may differ from the
  // textures', plays no part in the clears.
  d->SetDepthStencilSurface(nullptr);
  for (int i = 0; i < count; ++i) {
    if (!textures[i]) continue;
    SetTargetTexture(textures[i]);
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
  }
  if (target) d->SetRenderTarget(0, target);
  d->SetDepthStencilSurface(depth);
  // Setting a render target resets the viewport to that target's full size, so the saved viewport
  // is put back.
  if (hasViewport) d->SetViewport(&viewport);
  SafeReleaseOf(depth);
  SafeReleaseOf(target);
}

}  // namespace

RenderTargetPair::~RenderTargetPair() {
  ReleaseTargets();
  ReleaseSaved();
}

void RenderTargetPair::SetCurrent(IDirect3DTexture9* t) {
  // The new texture is referenced before the old one is released, so setting the current texture
  // again cannot drop it to zero.
  if (t) t->AddRef();
  SafeReleaseOf(current);
  current = t;
}

void RenderTargetPair::ReleaseTargets() {
  SafeReleaseOf(current);
  SafeReleaseOf(targets[0]);
  SafeReleaseOf(targets[1]);
}

void RenderTargetPair::TakeTargets(RenderTargetPair& other) {
  if (&other == this) return;
  ReleaseTargets();
  targets[0] = other.targets[0];
  targets[1] = other.targets[1];
  other.targets[0] = other.targets[1] = nullptr;
  // The other pair keeps no reference to the targets it has given away.
  SafeReleaseOf(other.current);
  width = other.width;
  height = other.height;
  ClearTextures(targets, 2);
  // This pair's own index picks which of the taken targets becomes current.
  SetCurrent(targets[index]);
}

bool RenderTargetPair::HasTargets(UINT w, UINT h) const {
  return targets[0] && targets[1] && width == w && height == h;
}

void RenderTargetPair::ReleaseSaved() {
  SafeReleaseOf(savedDepth);
  SafeReleaseOf(savedTarget);
}

void RenderTargetPair::Create(UINT w, UINT h) {
  width = w;
  height = h;
  ReleaseTargets();
  if (CurrentDevice && w && h) {
    for (auto& t : targets)
      CurrentDevice->CreateTexture(w, h, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                   D3DPOOL_DEFAULT, &t, nullptr);
  }
  SetCurrent(targets[index]);
}

void RenderTargetPair::CreateFromTexture(IDirect3DTexture9* source, UINT w, UINT h) {
  Create(w, h);
  if (!source || !current) return;
  IDirect3DSurface9* from = nullptr;
  IDirect3DSurface9* to = nullptr;
  if (SUCCEEDED(source->GetSurfaceLevel(0, &from)) && from &&
      SUCCEEDED(current->GetSurfaceLevel(0, &to)) && to)
    D3DXLoadSurfaceFromSurface(to, nullptr, nullptr, from, nullptr, nullptr,
                               D3DX_FILTER_TRIANGLE, 0);
  SafeReleaseOf(to);
  SafeReleaseOf(from);
}

IDirect3DTexture9* RenderTargetPair::Flip() {
  // When index is 0 it becomes 1: current turns to targets[1], and targets[0], which was drawn
  // into before, is returned.
  index = (index + 1) % 2;
  SetCurrent(targets[index]);
  if (current && CurrentDevice) {
    SetTargetTexture(current);
    CurrentDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  }
  return targets[(index + 1) % 2];
}

void RenderTargetPair::SaveTarget(IDirect3DTexture9* texture) {
  ReleaseSaved();
  if (!CurrentDevice) return;
  // Each Get adds a reference to the surface it returns, and ReleaseSaved drops those references.
  CurrentDevice->GetRenderTarget(0, &savedTarget);
  CurrentDevice->GetDepthStencilSurface(&savedDepth);
  // Without a texture to draw into, the device keeps drawing where it did.
  if (!texture) return;
  SetTargetTexture(texture);
  CurrentDevice->SetDepthStencilSurface(nullptr);
}

void RenderTargetPair::RestoreTarget() {
  if (CurrentDevice && savedTarget) {
    CurrentDevice->SetRenderTarget(0, savedTarget);
    // A null saved depth surface sets the device back to drawing without one.
    CurrentDevice->SetDepthStencilSurface(savedDepth);
  }
  // The saved surfaces are released even when nothing was restored, so a save is used at most
  // once.
  ReleaseSaved();
}
