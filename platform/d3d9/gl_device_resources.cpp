// Making the device's resources, copying into them, and forgetting them in the device's
// record of GL bindings when they go.
#include <cstdio>

#include "platform/d3d9/gl_device.h"

namespace sw::d3d9 {

// Validates the request, then builds a GlTexture on the device's link. On any failure *texture
// stays null and an error code comes back.
HRESULT GlDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage,
                                D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture,
                                HANDLE*) {
  if (!texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  // Sides of 0 or above 8192 are refused before any GL work; 8192 by 8192 still passes.
  if (width == 0 || height == 0 || width > 8192 || height > 8192) return D3DERR_INVALIDCALL;
  runtime_->MakeCurrentAny();
  const GlFormat* f = FindGlFormat(format);
  if (!f) return D3DERR_INVALIDCALL;
  if (usage & D3DUSAGE_RENDERTARGET) {
    if (!f->renderTarget || pool != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
    // With failRenderTargets_ set, every otherwise valid render-target request fails as if video
    // memory ran out.
    if (failRenderTargets_) return D3DERR_OUTOFVIDEOMEMORY;
  }
  // Compressed formats need sides in multiples of 4 unless one level is asked for or the width is
  // at most 4. So 6x8 with levels 0 fails, 6x8 with levels 1 passes, and 4x6 passes with any
  // levels.
  if (f->compressed && ((width % 4) || (height % 4)) && levels != 1 && width > 4)
    return D3DERR_INVALIDCALL;
  auto* t = new GlTexture(link_, width, height, levels, usage, *f, pool);
  // A texture whose construction did not succeed is released here, so the caller never receives
  // it.
  if (!t->ok()) {
    t->Release();
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  if (usage & D3DUSAGE_RENDERTARGET) t->MarkWritten(0);
  ++stats_.textures;
  *texture = t;
  return D3D_OK;
}

// An unknown format finds nothing; otherwise GlTexture searches the textures on this device's
// link.
IDirect3DTexture9* GlDevice::FindSharedTexture(const TextureContentKey& key, UINT width, UINT height,
                                              UINT levels, D3DFORMAT format) {
  const GlFormat* f = FindGlFormat(format);
  if (!f) return nullptr;
  return GlTexture::FindShared(link_, key, width, height, levels, *f);
}

bool GlDevice::ShareTexture(IDirect3DTexture9* texture, const TextureContentKey& key) {
  GlTexture* t = AsGlTexture(texture);
  // Only a texture of this device's link can be shared; a null or foreign one returns false
  // without Share being called.
  return t && t->link() == link_ && t->Share(key);
}

bool GlDevice::SharedTextureExists(const TextureContentKey& key) { return GlTexture::AnyShared(key); }

HRESULT GlDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                     IDirect3DVertexBuffer9** buffer, HANDLE*) {
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  // 256u << 20 is 268435456 bytes, the largest buffer accepted.
  if (length == 0 || length > (256u << 20)) return D3DERR_INVALIDCALL;
  auto* b = new GlVertexBuffer(link_, length, usage, fvf, pool);
  if (!b->ok()) {
    b->Release();
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  *buffer = b;
  return D3D_OK;
}

HRESULT GlDevice::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                    IDirect3DIndexBuffer9** buffer, HANDLE*) {
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  if (length == 0 || length > (256u << 20) ||
      (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
    return D3DERR_INVALIDCALL;
  auto* b = new GlIndexBuffer(link_, length, usage, format, pool);
  if (!b->ok()) {
    b->Release();
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  *buffer = b;
  return D3D_OK;
}

HRESULT GlDevice::UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect,
                                IDirect3DSurface9* dest, const POINT* destPoint) {
  GlSurface* s = AsGlSurface(source);
  GlSurface* d = AsGlSurface(dest);
  // Only a copy from a system-memory surface into a default-pool surface of the same format and
  // size is done.
  if (!s || !d || !s->texture() || !d->texture() || s->texture()->pool() != D3DPOOL_SYSTEMMEM ||
      d->texture()->pool() != D3DPOOL_DEFAULT || s->format() != d->format() ||
      s->width() != d->width() || s->height() != d->height())
    return D3DERR_INVALIDCALL;
  // A given source rectangle must cover the whole source and a destination point must be the
  // origin, so every copy is of whole surfaces.
  if (sourceRect && (sourceRect->left != 0 || sourceRect->top != 0 ||
                     sourceRect->right != static_cast<LONG>(s->width()) ||
                     sourceRect->bottom != static_cast<LONG>(s->height())))
    return D3DERR_INVALIDCALL;
  if (destPoint && (destPoint->x != 0 || destPoint->y != 0)) return D3DERR_INVALIDCALL;
  D3DLOCKED_RECT lr;
  if (FAILED(s->LockRect(&lr, nullptr, D3DLOCK_READONLY))) return D3DERR_INVALIDCALL;
  const HRESULT hr = d->texture()->WriteLevel(d->level(), lr.pBits, static_cast<UINT>(lr.Pitch));
  // The source is unlocked whatever WriteLevel returned.
  s->UnlockRect();
  if (SUCCEEDED(hr) && d == backBuffer_ && home_ == BackBufferHome::kWindow) {
    // The whole picture was replaced in the texture: it lives there until Present.
    home_ = BackBufferHome::kTexture;
    textureNeeded_ = true;
    // Clearing applied_.valid makes the next BindTarget bind again instead of trusting the cached
    // window binding.
    applied_.valid = false;
  }
  return hr;
}

// Cached GL bindings naming this texture are dropped, so a later object reusing the same GL name
// is not taken as already bound.
void GlDevice::ForgetTexture(GlTexture* texture) {
  const GLuint name = texture->name();
  if (applied_.fboColor == name) applied_.valid = false;
  for (auto& t : applied_.texture)
    if (t == name) t = 0;
}

void GlDevice::ForgetVertexBuffer(GlVertexBuffer* buffer) {
  if (applied_.layoutBuffer == buffer->store().name()) layoutDirty_ = true;
}

void GlDevice::ForgetIndexBuffer(GlIndexBuffer* buffer) {
  if (applied_.elementBuffer == buffer->store().name()) applied_.elementBuffer = 0;
  // The index check remembered for this very buffer, compared by pointer, goes back to its empty
  // state.
  if (indexCheck_.buffer == buffer) indexCheck_ = IndexCheck{};
}

}  // namespace sw::d3d9
