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

}  // namespace

RenderTargetPair::~RenderTargetPair() {
  ReleaseTargets();
  ReleaseSaved();
}

void RenderTargetPair::SetCurrent(IDirect3DTexture9* t) {
  if (t) t->AddRef();
  SafeReleaseOf(current);
  current = t;
}

void RenderTargetPair::ReleaseTargets() {
  SafeReleaseOf(current);
  SafeReleaseOf(targets[0]);
  SafeReleaseOf(targets[1]);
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
    CurrentDevice->SetDepthStencilSurface(savedDepth);
  }
  ReleaseSaved();
}
