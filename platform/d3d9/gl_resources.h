// The resources of the OpenGL device: textures with their level surfaces, depth
// surfaces, vertex and index buffers. Buffers and system-memory textures keep a CPU copy
// that Lock hands out and Unlock uploads; managed and default textures keep their pixels
// only in GL and make a copy for the time of a lock (read back unless the level was
// never written or the lock discards it).
//
// Managed textures that their maker describes by the content they were made from (the
// source bytes and the parameters that turned them into pixels) are shared: every device
// of the process draws with one context, so a second texture of the same content, on any
// device, names the GL texture of the first instead of holding a copy. A shared texture
// that is written to takes a copy of its own first.
#pragma once

#include <epoxy/gl.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/gl_formats.h"
#include "platform/d3d9/gl_memory.h"
#include "platform/d3d9/gl_runtime.h"
#include "platform/d3d9/texture_content.h"

namespace sw::d3d9 {

class GlDevice;

// The GL texture behind every texture of one content (defined with GlTexture).
struct SharedGlTexture;

// What a resource knows of the device that made it. The device clears `device` when it
// goes; resources then keep working as plain memory and still free their GL objects.
struct DeviceLink {
  GlDevice* device = nullptr;
  std::shared_ptr<GlRuntime> runtime;
  // Live objects of the default pool (render targets, default buffers): Reset fails
  // while any lives.
  int liveDefault = 0;
  // Live objects by kind, for tests.
  int liveTextures = 0, liveVertexBuffers = 0, liveIndexBuffers = 0, liveSurfaces = 0;
  // Memory held by the device's resources, by kind.
  MemoryAccount memory;
};

// Common parts of every resource: the device link, pool and default-pool counting.
class ResourceBase {
 public:
  ResourceBase(std::shared_ptr<DeviceLink> link, D3DPOOL pool, bool counted);
  ~ResourceBase();
  HRESULT DeviceOf(IDirect3DDevice9** device) const;
  D3DPOOL pool() const { return pool_; }
  const std::shared_ptr<DeviceLink>& link() const { return link_; }

 protected:
  std::shared_ptr<DeviceLink> link_;
  D3DPOOL pool_;
  bool counted_;
  DWORD priority_ = 0;
};

class GlTexture;

// Frees the memory kept from unlocked texture levels for the next lock (see LockRect).
void ReleaseSpareLevelMemory();

// A 2D surface: a level of a texture (its reference count is the texture's) or a depth
// buffer of its own. The storage of depth surfaces and render-target textures is made
// when it is first needed (MakeStorage); until then a clear of the whole surface is only
// remembered (ClearLater) and done when the storage is made.
class GlSurface final : public IDirect3DSurface9 {
 public:
  // A level of `texture`.
  GlSurface(GlTexture* texture, UINT level);
  // A depth surface with its own renderbuffer and reference count.
  GlSurface(std::shared_ptr<DeviceLink> link, UINT width, UINT height, D3DFORMAT format);
  ~GlSurface() override;

  HRESULT QueryInterface(REFIID riid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetDevice(IDirect3DDevice9** device) override;
  DWORD SetPriority(DWORD) override { return 0; }
  DWORD GetPriority() override { return 0; }
  void PreLoad() override {}
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
  HRESULT GetContainer(REFIID riid, void** container) override;
  HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect() override;

  GlTexture* texture() const { return texture_; }
  UINT level() const { return level_; }
  GLuint renderbuffer() const { return renderbuffer_; }
  // Whether the renderbuffer, or the texture of a level, has its storage yet.
  bool HasStorage() const;
  // Makes the storage (for a level: the whole texture's), cleared as the clears
  // remembered until now left it (what was never cleared starts as GL's new storage
  // does). GL's bindings and masks are as they were afterwards. False when GL has no room.
  bool MakeStorage();
  // Remembers a clear of the whole surface, for later: its colour (r, g, b, a as given to
  // GL), depth (z) and/or stencil; null for what is not cleared.
  void ClearLater(const float* color, const float* z, const DWORD* stencil);
  // Does the clears remembered until now, once the storage exists.
  void DoRememberedClears();
  UINT width() const { return width_; }
  UINT height() const { return height_; }
  D3DFORMAT format() const { return format_; }

 private:
  GlTexture* texture_ = nullptr;
  UINT level_ = 0;
  std::shared_ptr<DeviceLink> link_;  // depth surfaces only
  std::atomic<ULONG> refs_{1};
  GLuint renderbuffer_ = 0;
  bool stored_ = false;  // depth surfaces; a level asks its texture
  // The clears of the whole surface remembered while it has no storage.
  bool clearColor_ = false, clearDepth_ = false, clearStencil_ = false;
  float clearRgba_[4] = {};
  float clearZ_ = 0.0f;
  GLint clearS_ = 0;
  UINT width_ = 0, height_ = 0;
  D3DFORMAT format_ = D3DFMT_UNKNOWN;
  std::unique_ptr<MemoryCharge> charge_;  // depth surfaces only
};

class GlTexture final : public ComObject<IDirect3DTexture9>, public ResourceBase {
 public:
  // Creates the GL texture; check ok() afterwards. `internalObject` textures (the back
  // buffer) are not counted among the default-pool objects. Render targets get their
  // storage when first needed (MakeStorage), others at once.
  GlTexture(std::shared_ptr<DeviceLink> link, UINT width, UINT height, UINT levels, DWORD usage,
            const GlFormat& format, D3DPOOL pool, bool internalObject = false);
  ~GlTexture() override;
  bool ok() const { return name_ != 0; }

  // A new managed texture on link's device that names the GL texture already made for
  // this content and shape, on any device of the runtime; null when there is none.
  static GlTexture* FindShared(const std::shared_ptr<DeviceLink>& link, const TextureContentKey& key,
                               UINT width, UINT height, UINT levels, const GlFormat& format);
  // Offers this texture, whose levels now hold the pixels of key's content, to later
  // FindShared calls. Only unlocked managed textures that are not render targets and
  // are not shared yet are taken; false otherwise (nothing changes).
  bool Share(const TextureContentKey& key);
  // Whether a texture of key's content is offered, on any runtime.
  static bool AnyShared(const TextureContentKey& key);
  // How many textures (on any device) name this one's GL texture: 1 when not shared.
  size_t SharedBy() const;

  HRESULT QueryInterface(REFIID riid, void** object) override;
  HRESULT GetDevice(IDirect3DDevice9** device) override { return DeviceOf(device); }
  DWORD SetPriority(DWORD p) override { return std::exchange(priority_, p); }
  DWORD GetPriority() override { return priority_; }
  void PreLoad() override {}
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
  DWORD SetLOD(DWORD lod) override { return std::exchange(lod_, lod); }
  DWORD GetLOD() override { return lod_; }
  DWORD GetLevelCount() override { return static_cast<DWORD>(levels_.size()); }
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
  HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect(UINT level) override;
  HRESULT AddDirtyRect(const RECT*) override { return D3D_OK; }

  GLuint name() const { return name_; }
  // Whether the GL texture has its levels' storage yet (render targets get it when first
  // drawn into, cleared in part, sampled, read or written).
  bool HasStorage() const { return stored_; }
  // Gives the GL texture its levels' storage, with the whole clears remembered until now
  // done; true when it has it (GL's bindings are as they were afterwards).
  bool MakeStorage();
  // A device's back buffer (made with `internalObject`).
  bool isBackBuffer() const { return backBuffer_; }
  const GlFormat& format() const { return *format_; }
  DWORD usage() const { return usage_; }
  UINT width(UINT level = 0) const { return levels_[level].width; }
  UINT height(UINT level = 0) const { return levels_[level].height; }
  // The surface object of a level (not AddRef'd).
  GlSurface* surface(UINT level) { return levels_[level].surface.get(); }
  // Marks a level as holding pixels drawn by the GPU (render targets).
  void MarkWritten(UINT level);
  // Whether every level that sampling reads holds pixels given by the program whose
  // alpha is 255 throughout (A8R8G8B8 only): such a texture samples alpha 1 everywhere
  // inside its edges, like a format without alpha.
  bool AlphaIsOne() const;
  // Replaces a whole level with pixels in the texture's format (rows `pitch` bytes
  // apart, row 0 = top); works for render targets too, which cannot be locked. Keeps the
  // CPU copy of system-memory textures in step.
  HRESULT WriteLevel(UINT level, const void* bits, UINT pitch);

 private:
  struct Level {
    UINT width = 0, height = 0;
    // CPU copy: always for system memory, only while locked for managed and default
    // textures, never for render targets. A read-only lock of a part of an uncompressed
    // level holds only the part's rows.
    std::vector<BYTE> memory;
    bool filled = false;  // GL holds pixels written to the level
    bool alphaOne = false;  // the pixels last given to the level all have alpha 255
    bool locked = false;
    bool readOnly = false;
    std::unique_ptr<GlSurface> surface;
  };
  // A texture of the shared content's shape and pixels.
  GlTexture(std::shared_ptr<DeviceLink> link, std::shared_ptr<SharedGlTexture> shared);
  // The levels a texture of that size gets.
  static UINT LevelCount(UINT width, UINT height, UINT levels, DWORD usage);
  void InitLevels(UINT width, UINT height, UINT levels);
  // A new GL texture, with storage for every level unless `empty`; 0 when GL fails.
  GLuint NewGlTexture(bool empty) const;
  // Storage for every level of the texture bound to the scratch unit.
  void SpecifyLevels() const;
  int64_t StorageBytes() const;
  // Before the pixels change: a texture that shares its GL texture takes a copy of its
  // own, and the content is no longer offered to others. False when GL has no room for
  // the copy.
  bool Unshare();
  // Leaves the textures of its content (when going, or when it takes a copy): the GL
  // bytes are charged to another member. True for the last one, which deletes the GL
  // texture.
  bool LeaveShared();
  void Upload(UINT level, const BYTE* bits, size_t size);
  void UploadInto(GLuint into, UINT level, const BYTE* bits, size_t size) const;
  // Reads rows first up to first + rows of a level into its memory, which holds just
  // those (a part only of an uncompressed level, where the runtime reads texture rows).
  void ReadBack(UINT level, UINT first, UINT rows);
  void ReadBack(UINT level, GLuint from, BYTE* into) const;
  bool KeepsCopy() const { return pool_ == D3DPOOL_SYSTEMMEM || pool_ == D3DPOOL_SCRATCH; }
  size_t LevelBytes(UINT level) const;

  std::vector<Level> levels_;
  const GlFormat* format_;
  DWORD usage_;
  DWORD lod_ = 0;
  GLuint name_ = 0;
  int maxWritten_ = -1;
  bool backBuffer_ = false;
  bool stored_ = false;
  MemoryCharge charge_;
  std::shared_ptr<SharedGlTexture> shared_;  // null: the GL texture is this one's alone
};

// Vertex and index buffers share their storage code.
class GlBufferStore {
 public:
  GlBufferStore(UINT size, DWORD usage, GLenum target);
  ~GlBufferStore();
  bool ok() const { return name_ != 0; }
  HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags);
  HRESULT Unlock();
  GLuint name() const { return name_; }
  UINT size() const { return static_cast<UINT>(memory_.size()); }
  const BYTE* memory() const { return memory_.data(); }
  // Grows whenever the contents change (at Unlock).
  uint64_t version() const { return version_; }

 private:
  std::vector<BYTE> memory_;
  DWORD usage_;
  GLenum target_;
  GLuint name_ = 0;
  int locks_ = 0;
  UINT dirtyBegin_ = 0, dirtyEnd_ = 0;
  bool discard_ = false;
  uint64_t version_ = 0;
};

// What vertex and index buffers share: the buffer store, locking and the resource calls.
template <class I>
class GlBuffer : public ComObject<I>, public ResourceBase {
 public:
  bool ok() const { return store_.ok(); }
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (object && riid == IDirect3DResource9::iid) {
      *object = static_cast<I*>(this);
      this->AddRef();
      return S_OK;
    }
    return ComObject<I>::QueryInterface(riid, object);
  }
  HRESULT GetDevice(IDirect3DDevice9** device) override { return DeviceOf(device); }
  DWORD SetPriority(DWORD p) override { return std::exchange(priority_, p); }
  DWORD GetPriority() override { return priority_; }
  void PreLoad() override {}
  HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override {
    return store_.Lock(offset, size, data, flags);
  }
  HRESULT Unlock() override { return store_.Unlock(); }
  GlBufferStore& store() { return store_; }

 protected:
  GlBuffer(std::shared_ptr<DeviceLink> link, UINT size, DWORD usage, D3DPOOL pool, GLenum target)
      : ResourceBase((link->runtime->MakeCurrentAny(), std::move(link)), pool, true),
        store_(size, usage, target), usage_(usage),
        charge_(&link_->memory, target == GL_ARRAY_BUFFER ? MemoryKind::kVertexBuffer
                                                          : MemoryKind::kIndexBuffer) {
    // The store keeps a copy of its contents beside the GL buffer.
    charge_.SetCpu(size);
    charge_.SetGl(store_.ok() ? size : 0);
  }

  GlBufferStore store_;
  DWORD usage_;
  MemoryCharge charge_;
};

class GlVertexBuffer final : public GlBuffer<IDirect3DVertexBuffer9> {
 public:
  GlVertexBuffer(std::shared_ptr<DeviceLink> link, UINT size, DWORD usage, DWORD fvf,
                 D3DPOOL pool);
  ~GlVertexBuffer() override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
  HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

 private:
  DWORD fvf_;
};

class GlIndexBuffer final : public GlBuffer<IDirect3DIndexBuffer9> {
 public:
  GlIndexBuffer(std::shared_ptr<DeviceLink> link, UINT size, DWORD usage, D3DFORMAT format,
                D3DPOOL pool);
  ~GlIndexBuffer() override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
  HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;
  D3DFORMAT format() const { return format_; }

 private:
  D3DFORMAT format_;
};

// Our object behind an interface pointer, or null for another implementation's object.
GlTexture* AsGlTexture(IDirect3DBaseTexture9* texture);
GlSurface* AsGlSurface(IDirect3DSurface9* surface);
GlVertexBuffer* AsGlVertexBuffer(IDirect3DVertexBuffer9* buffer);
GlIndexBuffer* AsGlIndexBuffer(IDirect3DIndexBuffer9* buffer);

}  // namespace sw::d3d9
