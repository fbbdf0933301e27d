// A device whose textures live in CPU memory, for testing the D3DX texture functions
// without a GPU: level rows carry padding so pitch handling shows, and creation and
// locking can be made to fail.
#pragma once

#include <memory>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/d3dx9/image_record.h"
#include "tests/support/stub_device.h"

namespace fake {

class Texture;

// One mip level of a Texture seen as a surface; it keeps only the level index, and every call that
// matters forwards to the owning texture.
class Surface final : public ComObject<IDirect3DSurface9> {
 public:
  Surface(Texture* owner, UINT level) : owner_(owner), level_(level) {}
  // Reference counting goes to the owning texture, so holding a surface keeps the whole texture
  // alive and releasing it releases the texture.
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetDevice(IDirect3DDevice9**) override { return E_NOTIMPL; }
  DWORD SetPriority(DWORD) override { return 0; }
  DWORD GetPriority() override { return 0; }
  void PreLoad() override {}
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
  HRESULT GetContainer(REFIID, void**) override { return E_NOTIMPL; }
  HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect() override;

 private:
  // Not owned: the texture holds this surface in its surfaces_ vector, so the surface never
  // outlives it.
  Texture* owner_;
  UINT level_;
};

class Texture final : public ComObject<IDirect3DTexture9> {
 public:
  // Storage for one level; pitch is the tight row size plus 8 padding bytes, and locks counts open
  // locks, which LockRect keeps at 0 or 1.
  struct Level {
    UINT width, height, pitch;
    std::vector<BYTE> bytes;
    int locks = 0;
  };
  // Halves width and height per level, never below 1, until the asked count is made or 1 x 1 is
  // reached; levels 0 means the full chain. Example: 4 x 2 with levels 0 gives 4 x 2, 2 x 1 and 1
  // x 1, and at 4 bytes per pixel the first pitch is 4 * 4 + 8 = 24.
  Texture(UINT w, UINT h, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool)
      : usage_(usage), format_(format), pool_(pool) {
    UINT bpp = sw::image::BytesPerPixel(static_cast<sw::image::PixelFormat>(format));
    for (UINT i = 0; levels == 0 || i < levels; ++i) {
      UINT lw = std::max(1u, w >> i), lh = std::max(1u, h >> i);
      Level l{lw, lh, lw * bpp + 8, {}};
      // Filled with 0xCD so bytes that no code wrote can be told apart from written zeros.
      l.bytes.assign(size_t{l.pitch} * lh, 0xCD);
      levels_.push_back(std::move(l));
      surfaces_.push_back(std::make_unique<Surface>(this, i));
      // Stops here even when more levels were asked, so a chain never repeats 1 x 1.
      if (lw == 1 && lh == 1) break;
    }
  }
  HRESULT GetDevice(IDirect3DDevice9**) override { return E_NOTIMPL; }
  DWORD SetPriority(DWORD) override { return 0; }
  DWORD GetPriority() override { return 0; }
  void PreLoad() override {}
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
  DWORD SetLOD(DWORD) override { return 0; }
  DWORD GetLOD() override { return 0; }
  DWORD GetLevelCount() override { return static_cast<DWORD>(levels_.size()); }
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* d) override {
    if (level >= levels_.size() || !d) return D3DERR_INVALIDCALL;
    *d = {format_, D3DRTYPE_SURFACE, usage_, pool_, D3DMULTISAMPLE_NONE, 0, levels_[level].width,
          levels_[level].height};
    return S_OK;
  }
  // Hands out the stored surface and counts the reference on the texture, matching
  // Surface::Release.
  HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** s) override {
    if (level >= levels_.size() || !s) return D3DERR_INVALIDCALL;
    *s = surfaces_[level].get();
    AddRef();
    return S_OK;
  }
  // An already locked level is refused, so locks never nest; a rect must be non-empty and inside
  // the level. Pitch keeps the padding and pBits points at the rect's first byte: a 3-wide level
  // at 4 bytes per pixel has pitch 20, so left 1, top 1 gives offset 24. Flags are ignored.
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* lr, const RECT* rect, DWORD) override {
    if (level >= levels_.size() || !lr || failLocks || levels_[level].locks) return D3DERR_INVALIDCALL;
    Level& l = levels_[level];
    size_t offset = 0;
    if (rect) {
      if (rect->left < 0 || rect->top < 0 || rect->right <= rect->left || rect->bottom <= rect->top ||
          UINT(rect->right) > l.width || UINT(rect->bottom) > l.height)
        return D3DERR_INVALIDCALL;
      offset = size_t(rect->top) * l.pitch +
               size_t(rect->left) * sw::image::BytesPerPixel(static_cast<sw::image::PixelFormat>(format_));
    }
    ++l.locks;
    lr->Pitch = static_cast<INT>(l.pitch);
    lr->pBits = l.bytes.data() + offset;
    return S_OK;
  }
  // Fails on a level that is not locked, so each unlock must follow a successful lock.
  HRESULT UnlockRect(UINT level) override {
    if (level >= levels_.size() || !levels_[level].locks) return D3DERR_INVALIDCALL;
    --levels_[level].locks;
    return S_OK;
  }
  HRESULT AddDirtyRect(const RECT*) override { return S_OK; }

  // Level pixels without the row padding.
  std::vector<BYTE> Pixels(UINT level) const {
    // Copies width * bytes-per-pixel bytes of each row and skips the padding: a 3-wide, 4-byte
    // level keeps 12 of every 20 bytes.
    const Level& l = levels_[level];
    UINT row = l.width * sw::image::BytesPerPixel(static_cast<sw::image::PixelFormat>(format_));
    std::vector<BYTE> out;
    for (UINT y = 0; y < l.height; ++y)
      out.insert(out.end(), l.bytes.begin() + size_t{y} * l.pitch, l.bytes.begin() + size_t{y} * l.pitch + row);
    return out;
  }
  // Inverse of Pixels: px must hold at least width * bytes-per-pixel * height tightly packed
  // bytes; the padding keeps its fill.
  void SetPixels(UINT level, const std::vector<BYTE>& px) {
    Level& l = levels_[level];
    UINT row = l.width * sw::image::BytesPerPixel(static_cast<sw::image::PixelFormat>(format_));
    for (UINT y = 0; y < l.height; ++y)
      std::copy(px.begin() + size_t{y} * row, px.begin() + size_t{y + 1} * row, l.bytes.begin() + size_t{y} * l.pitch);
  }
  const Level& level(UINT i) const { return levels_[i]; }
  D3DFORMAT format() const { return format_; }
  // When set, every LockRect fails; Device copies its own flag into each texture it creates.
  bool failLocks = false;

 private:
  friend class Surface;
  DWORD usage_;
  D3DFORMAT format_;
  D3DPOOL pool_;
  std::vector<Level> levels_;
  std::vector<std::unique_ptr<Surface>> surfaces_;
};

inline ULONG Surface::AddRef() { return owner_->AddRef(); }
inline ULONG Surface::Release() { return owner_->Release(); }
inline HRESULT Surface::GetDesc(D3DSURFACE_DESC* d) { return owner_->GetLevelDesc(level_, d); }
inline HRESULT Surface::LockRect(D3DLOCKED_RECT* lr, const RECT* r, DWORD f) {
  return owner_->LockRect(level_, lr, r, f);
}
inline HRESULT Surface::UnlockRect() { return owner_->UnlockRect(level_); }

class Device final : public StubDevice {
 public:
  Device() { AddRef(); }  // lives on the stack of a test
  // Clears the out pointer after the null check, so each later failure returns nullptr; zero width
  // or height is refused. The texture takes a copy of failLocks, so changing the device's flag
  // later does not affect textures already made.
  HRESULT CreateTexture(UINT w, UINT h, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IDirect3DTexture9** texture, HANDLE*) override {
    if (!texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    if (failCreate || w == 0 || h == 0) return D3DERR_INVALIDCALL;
    auto* t = new Texture(w, h, levels, usage, format, pool);
    t->failLocks = failLocks;
    created.push_back(t);
    *texture = t;
    return S_OK;
  }
  bool failCreate = false, failLocks = false;
  // Every texture handed out, in creation order; entries stay listed after the texture is
  // released.
  std::vector<Texture*> created;  // not owned
};

}  // namespace fake
