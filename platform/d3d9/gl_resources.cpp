#include "platform/d3d9/gl_resources.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/d3d9/gl_device.h"
#include "platform/log.h"

namespace sw::d3d9 {

namespace {

// Whether every 0xAARRGGBB word (bytes B, G, R, A) of the level has alpha 255.
bool AllAlphaOne(const BYTE* bits, size_t size) {
  if (!bits || size % 4 != 0) return false;
  for (size_t i = 3; i < size; i += 4)
    if (bits[i] != 0xFF) return false;
  return true;
}

}  // namespace

// ---- common ----

ResourceBase::ResourceBase(std::shared_ptr<DeviceLink> link, D3DPOOL pool, bool counted)
    : link_(std::move(link)), pool_(pool), counted_(counted && pool == D3DPOOL_DEFAULT) {
  if (counted_) ++link_->liveDefault;
}

ResourceBase::~ResourceBase() {
  if (counted_) --link_->liveDefault;
}

HRESULT ResourceBase::DeviceOf(IDirect3DDevice9** device) const {
  if (!device) return D3DERR_INVALIDCALL;
  *device = link_->device;
  if (!*device) return D3DERR_INVALIDCALL;
  (*device)->AddRef();
  return D3D_OK;
}

// ---- surfaces ----

GlSurface::GlSurface(GlTexture* texture, UINT level)
    : texture_(texture), level_(level), width_(texture->width(level)),
      height_(texture->height(level)), format_(texture->format().format) {}

GlSurface::GlSurface(std::shared_ptr<DeviceLink> link, UINT width, UINT height, D3DFORMAT format)
    : link_(std::move(link)), width_(width), height_(height), format_(format) {
  link_->runtime->MakeCurrentAny();
  glGenRenderbuffers(1, &renderbuffer_);
  glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, static_cast<GLsizei>(width),
                        static_cast<GLsizei>(height));
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  ++link_->liveSurfaces;
  charge_ = std::make_unique<MemoryCharge>(&link_->memory, MemoryKind::kDepthSurface);
  charge_->SetGl(int64_t{4} * width * height);
}

GlSurface::~GlSurface() {
  charge_.reset();
  if (renderbuffer_) {
    link_->runtime->MakeCurrentAny();
    glDeleteRenderbuffers(1, &renderbuffer_);
    --link_->liveSurfaces;
  }
}

HRESULT GlSurface::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IUnknown || riid == IDirect3DSurface9::iid ||
      riid == IDirect3DResource9::iid) {
    *object = static_cast<IDirect3DSurface9*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG GlSurface::AddRef() {
  if (texture_) return texture_->AddRef();
  return ++refs_;
}

ULONG GlSurface::Release() {
  if (texture_) return texture_->Release();
  ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT GlSurface::GetDevice(IDirect3DDevice9** device) {
  if (texture_) return texture_->GetDevice(device);
  if (!device) return D3DERR_INVALIDCALL;
  *device = link_->device;
  if (!*device) return D3DERR_INVALIDCALL;
  (*device)->AddRef();
  return D3D_OK;
}

HRESULT GlSurface::GetContainer(REFIID riid, void** container) {
  if (!container) return D3DERR_INVALIDCALL;
  if (texture_) return texture_->QueryInterface(riid, container);
  *container = nullptr;
  return E_NOINTERFACE;
}

HRESULT GlSurface::GetDesc(D3DSURFACE_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  if (texture_) return texture_->GetLevelDesc(level_, desc);
  *desc = {format_, D3DRTYPE_SURFACE, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT,
           D3DMULTISAMPLE_NONE, 0, width_, height_};
  return D3D_OK;
}

HRESULT GlSurface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  if (!texture_) return D3DERR_INVALIDCALL;
  return texture_->LockRect(level_, locked, rect, flags);
}

HRESULT GlSurface::UnlockRect() {
  if (!texture_) return D3DERR_INVALIDCALL;
  return texture_->UnlockRect(level_);
}

// ---- textures ----

namespace {

MemoryKind KindOf(D3DPOOL pool, DWORD usage, bool internalObject) {
  if (internalObject) return MemoryKind::kBackBuffer;
  if (usage & D3DUSAGE_RENDERTARGET) return MemoryKind::kRenderTarget;
  switch (pool) {
    case D3DPOOL_MANAGED: return MemoryKind::kManagedTexture;
    case D3DPOOL_DEFAULT: return MemoryKind::kDefaultTexture;
    default: return MemoryKind::kSystemTexture;
  }
}

}  // namespace

GlTexture::GlTexture(std::shared_ptr<DeviceLink> link, UINT width, UINT height, UINT levels,
                     DWORD usage, const GlFormat& format, D3DPOOL pool, bool internalObject)
    : ResourceBase(std::move(link), pool, !internalObject), format_(&format), usage_(usage),
      backBuffer_(internalObject), charge_(&link_->memory, KindOf(pool, usage, internalObject)) {
  UINT full = 1;
  for (UINT w = width, h = height; w > 1 || h > 1; w = std::max(1u, w / 2), h = std::max(1u, h / 2))
    ++full;
  if (levels == 0 || levels > full) levels = full;
  if (usage & D3DUSAGE_RENDERTARGET) levels = 1;
  levels_.resize(levels);
  for (UINT i = 0; i < levels; ++i) {
    levels_[i].width = std::max(1u, width >> i);
    levels_[i].height = std::max(1u, height >> i);
  }
  link_->runtime->MakeCurrentAny();
  while (glGetError() != GL_NO_ERROR) {
  }
  glGenTextures(1, &name_);
  glActiveTexture(GL_TEXTURE0 + kScratchTextureUnit);
  glBindTexture(GL_TEXTURE_2D, name_);
  for (UINT i = 0; i < levels; ++i) {
    Level& l = levels_[i];
    if (format.compressed) {
      std::vector<BYTE> zero(RowPitch(format, l.width) * RowCount(format, l.height));
      glCompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), format.internalFormat,
                             static_cast<GLsizei>(l.width), static_cast<GLsizei>(l.height), 0,
                             static_cast<GLsizei>(zero.size()), zero.data());
    } else {
      glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), static_cast<GLint>(format.internalFormat),
                   static_cast<GLsizei>(l.width), static_cast<GLsizei>(l.height), 0,
                   format.uploadFormat, format.uploadType, nullptr);
    }
    if (!(usage & D3DUSAGE_RENDERTARGET) && KeepsCopy()) {
      l.memory.assign(LevelBytes(i), 0);
      charge_.AddCpu(static_cast<int64_t>(l.memory.size()));
    }
    l.surface = std::make_unique<GlSurface>(this, i);
  }
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, format.swizzle);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  if (glGetError() != GL_NO_ERROR) {
    sw::Log(sw::LogLevel::kError, "Direct3D: texture %ux%u format %u could not be made", width, height,
                 static_cast<unsigned>(format.format));
    glDeleteTextures(1, &name_);
    name_ = 0;
  }
  if (name_) {
    int64_t bytes = 0;
    for (UINT i = 0; i < levels; ++i) bytes += static_cast<int64_t>(LevelBytes(i));
    charge_.SetGl(bytes);
  }
  ++link_->liveTextures;
}

GlTexture::~GlTexture() {
  if (link_->device) link_->device->ForgetTexture(this);
  link_->runtime->MakeCurrentAny();
  if (name_) glDeleteTextures(1, &name_);
  --link_->liveTextures;
}

HRESULT GlTexture::QueryInterface(REFIID riid, void** object) {
  if (object && (riid == IDirect3DBaseTexture9::iid || riid == IDirect3DResource9::iid)) {
    *object = static_cast<IDirect3DTexture9*>(this);
    AddRef();
    return S_OK;
  }
  return ComObject<IDirect3DTexture9>::QueryInterface(riid, object);
}

HRESULT GlTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  if (!desc || level >= levels_.size()) return D3DERR_INVALIDCALL;
  *desc = {format_->format, D3DRTYPE_SURFACE, usage_, pool_, D3DMULTISAMPLE_NONE, 0,
           levels_[level].width, levels_[level].height};
  return D3D_OK;
}

HRESULT GlTexture::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (level >= levels_.size()) return D3DERR_INVALIDCALL;
  *surface = levels_[level].surface.get();
  AddRef();
  return D3D_OK;
}

HRESULT GlTexture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  if (!locked) return D3DERR_INVALIDCALL;
  locked->pBits = nullptr;
  locked->Pitch = 0;
  if (level >= levels_.size()) return D3DERR_INVALIDCALL;
  Level& l = levels_[level];
  if ((usage_ & D3DUSAGE_RENDERTARGET) || l.locked) return D3DERR_INVALIDCALL;
  UINT x = 0, y = 0;
  if (rect) {
    if (rect->left < 0 || rect->top < 0 || rect->right > static_cast<LONG>(l.width) ||
        rect->bottom > static_cast<LONG>(l.height) || rect->left >= rect->right ||
        rect->top >= rect->bottom)
      return D3DERR_INVALIDCALL;
    x = static_cast<UINT>(rect->left);
    y = static_cast<UINT>(rect->top);
    if (format_->compressed) {
      x /= 4;
      y /= 4;
    }
  }
  if (!KeepsCopy()) {
    l.memory.assign(LevelBytes(level), 0);
    charge_.AddCpu(static_cast<int64_t>(l.memory.size()));
    if (l.filled && !(flags & D3DLOCK_DISCARD)) ReadBack(level);
  }
  const UINT pitch = RowPitch(*format_, l.width);
  locked->Pitch = static_cast<INT>(pitch);
  locked->pBits = l.memory.data() + static_cast<size_t>(y) * pitch + x * format_->bytesPerPixel;
  l.locked = true;
  l.readOnly = (flags & D3DLOCK_READONLY) != 0;
  return D3D_OK;
}

HRESULT GlTexture::UnlockRect(UINT level) {
  if (level >= levels_.size() || !levels_[level].locked) return D3DERR_INVALIDCALL;
  Level& l = levels_[level];
  l.locked = false;
  if (!l.readOnly) Upload(level, l.memory.data(), l.memory.size());
  if (!KeepsCopy()) {
    charge_.AddCpu(-static_cast<int64_t>(l.memory.size()));
    std::vector<BYTE>().swap(l.memory);
  }
  return D3D_OK;
}

size_t GlTexture::LevelBytes(UINT level) const {
  const Level& l = levels_[level];
  return size_t{RowPitch(*format_, l.width)} * RowCount(*format_, l.height);
}

void GlTexture::ReadBack(UINT level) {
  if (!name_) return;
  Level& l = levels_[level];
  link_->runtime->MakeCurrentAny();
  glActiveTexture(GL_TEXTURE0 + kScratchTextureUnit);
  glBindTexture(GL_TEXTURE_2D, name_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  if (format_->compressed)
    glGetCompressedTexImage(GL_TEXTURE_2D, static_cast<GLint>(level), l.memory.data());
  else
    glGetTexImage(GL_TEXTURE_2D, static_cast<GLint>(level), format_->uploadFormat,
                  format_->uploadType, l.memory.data());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
}

void GlTexture::Upload(UINT level, const BYTE* bits, size_t size) {
  if (!name_) return;
  Level& l = levels_[level];
  link_->runtime->MakeCurrentAny();
  glActiveTexture(GL_TEXTURE0 + kScratchTextureUnit);
  glBindTexture(GL_TEXTURE_2D, name_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  if (format_->compressed) {
    glCompressedTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0,
                              static_cast<GLsizei>(l.width), static_cast<GLsizei>(l.height),
                              format_->internalFormat, static_cast<GLsizei>(size), bits);
  } else {
    glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0, static_cast<GLsizei>(l.width),
                    static_cast<GLsizei>(l.height), format_->uploadFormat, format_->uploadType,
                    bits);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  l.filled = true;
  l.alphaOne = format_->format == D3DFMT_A8R8G8B8 && !(usage_ & D3DUSAGE_RENDERTARGET) &&
               AllAlphaOne(bits, size);
  MarkWritten(level);
}

bool GlTexture::AlphaIsOne() const {
  if (maxWritten_ < 0 || (usage_ & D3DUSAGE_RENDERTARGET)) return false;
  for (int i = 0; i <= maxWritten_ && i < static_cast<int>(levels_.size()); ++i)
    if (!levels_[i].filled || !levels_[i].alphaOne) return false;
  return true;
}

HRESULT GlTexture::WriteLevel(UINT level, const void* bits, UINT pitch) {
  if (!bits || level >= levels_.size() || !name_) return D3DERR_INVALIDCALL;
  Level& l = levels_[level];
  const UINT row = RowPitch(*format_, l.width), rows = RowCount(*format_, l.height);
  if (pitch < row || l.locked) return D3DERR_INVALIDCALL;
  // System-memory textures take the pixels into their copy; others only pack them.
  std::vector<BYTE> packed;
  if (l.memory.empty()) packed.resize(static_cast<size_t>(row) * rows);
  std::vector<BYTE>& dst = l.memory.empty() ? packed : l.memory;
  for (UINT y = 0; y < rows; ++y)
    std::memcpy(dst.data() + static_cast<size_t>(y) * row,
                static_cast<const BYTE*>(bits) + static_cast<size_t>(y) * pitch, row);
  Upload(level, dst.data(), dst.size());
  return D3D_OK;
}

void GlTexture::MarkWritten(UINT level) {
  // Sampling uses the levels from 0 up to the highest one that holds pixels.
  if (static_cast<int>(level) <= maxWritten_) return;
  maxWritten_ = static_cast<int>(level);
  link_->runtime->MakeCurrentAny();
  glActiveTexture(GL_TEXTURE0 + kScratchTextureUnit);
  glBindTexture(GL_TEXTURE_2D, name_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, maxWritten_);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
}

// ---- buffers ----

GlBufferStore::GlBufferStore(UINT size, DWORD usage, GLenum target)
    : memory_(size, 0), usage_(usage), target_(target) {
  glGenBuffers(1, &name_);
  glBindBuffer(GL_COPY_WRITE_BUFFER, name_);
  glBufferData(GL_COPY_WRITE_BUFFER, size, nullptr,
               (usage & D3DUSAGE_DYNAMIC) ? GL_STREAM_DRAW : GL_STATIC_DRAW);
  glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
}

GlBufferStore::~GlBufferStore() {
  if (name_) glDeleteBuffers(1, &name_);
}

HRESULT GlBufferStore::Lock(UINT offset, UINT size, void** data, DWORD flags) {
  if (!data) return D3DERR_INVALIDCALL;
  *data = nullptr;
  const UINT total = static_cast<UINT>(memory_.size());
  if (offset > total) return D3DERR_INVALIDCALL;
  if (size == 0) size = total - offset;
  if (size > total - offset) return D3DERR_INVALIDCALL;
  if (locks_ == 0) {
    dirtyBegin_ = offset;
    dirtyEnd_ = offset + size;
    discard_ = false;
  } else {
    dirtyBegin_ = std::min(dirtyBegin_, offset);
    dirtyEnd_ = std::max(dirtyEnd_, offset + size);
  }
  if (flags & D3DLOCK_DISCARD) discard_ = true;
  if (flags & D3DLOCK_READONLY) {
    if (locks_ == 0) dirtyEnd_ = dirtyBegin_;
  }
  ++locks_;
  *data = memory_.data() + offset;
  return D3D_OK;
}

HRESULT GlBufferStore::Unlock() {
  if (locks_ == 0) return D3DERR_INVALIDCALL;
  if (--locks_ > 0) return D3D_OK;
  if (dirtyEnd_ <= dirtyBegin_ && !discard_) return D3D_OK;
  ++version_;
  glBindBuffer(GL_COPY_WRITE_BUFFER, name_);
  if (discard_ || (dirtyBegin_ == 0 && dirtyEnd_ == memory_.size())) {
    // Orphan the old storage so that a draw still reading it does not stall us.
    glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(memory_.size()), memory_.data(),
                 (usage_ & D3DUSAGE_DYNAMIC) ? GL_STREAM_DRAW : GL_STATIC_DRAW);
  } else {
    glBufferSubData(GL_COPY_WRITE_BUFFER, dirtyBegin_, dirtyEnd_ - dirtyBegin_,
                    memory_.data() + dirtyBegin_);
  }
  glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
  (void)target_;
  return D3D_OK;
}

GlVertexBuffer::GlVertexBuffer(std::shared_ptr<DeviceLink> link, UINT size, DWORD usage, DWORD fvf,
                               D3DPOOL pool)
    : GlBuffer(std::move(link), size, usage, pool, GL_ARRAY_BUFFER), fvf_(fvf) {
  ++link_->liveVertexBuffers;
}

GlVertexBuffer::~GlVertexBuffer() {
  if (link_->device) link_->device->ForgetVertexBuffer(this);
  link_->runtime->MakeCurrentAny();
  --link_->liveVertexBuffers;
}

HRESULT GlVertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, usage_, pool_, store_.size(), fvf_};
  return D3D_OK;
}

GlIndexBuffer::GlIndexBuffer(std::shared_ptr<DeviceLink> link, UINT size, DWORD usage,
                             D3DFORMAT format, D3DPOOL pool)
    : GlBuffer(std::move(link), size, usage, pool, GL_ELEMENT_ARRAY_BUFFER), format_(format) {
  ++link_->liveIndexBuffers;
}

GlIndexBuffer::~GlIndexBuffer() {
  if (link_->device) link_->device->ForgetIndexBuffer(this);
  link_->runtime->MakeCurrentAny();
  --link_->liveIndexBuffers;
}

HRESULT GlIndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = {format_, D3DRTYPE_INDEXBUFFER, usage_, pool_, store_.size()};
  return D3D_OK;
}

GlTexture* AsGlTexture(IDirect3DBaseTexture9* texture) {
  return texture ? dynamic_cast<GlTexture*>(texture) : nullptr;
}
GlSurface* AsGlSurface(IDirect3DSurface9* surface) {
  return surface ? dynamic_cast<GlSurface*>(surface) : nullptr;
}
GlVertexBuffer* AsGlVertexBuffer(IDirect3DVertexBuffer9* buffer) {
  return buffer ? dynamic_cast<GlVertexBuffer*>(buffer) : nullptr;
}
GlIndexBuffer* AsGlIndexBuffer(IDirect3DIndexBuffer9* buffer) {
  return buffer ? dynamic_cast<GlIndexBuffer*>(buffer) : nullptr;
}

}  // namespace sw::d3d9
