/*
 * Implements Direct3D surfaces, textures, and vertex and index buffers on OpenGL objects. Each
 * object is tied to its device through a shared DeviceLink that carries the runtime, the memory
 * account and the live-object counters. A texture holds one GlSurface per mip level, and that
 * surface forwards reference counts, locks and descriptions to the texture; stand-alone surfaces
 * are depth-stencil renderbuffers. Storage for render targets and depth surfaces is created on
 * first need, and clears asked for before then are remembered and carried out at that point. Locks
 * work on CPU memory that is uploaded on unlock, and managed textures with equal content can share
 * one GL texture until one of them is written.
 */
#include "platform/d3d9/gl_resources.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "platform/d3d9/gl_device.h"
#include "platform/log.h"

namespace sw::d3d9 {

namespace {

// Whether every 0xAARRGGBB word (bytes B, G, R, A) of the level has alpha 255.
bool AllAlphaOne(const BYTE* bits, size_t size) {
  // Null pointers and sizes that are not a multiple of 4 count as "not all one"; otherwise every
  // fourth byte, starting at index 3, must be 0xFF.
  if (!bits || size % 4 != 0) return false;
  for (size_t i = 3; i < size; i += 4)
    if (bits[i] != 0xFF) return false;
  return true;
}

}  // namespace

// ---- common ----

ResourceBase::ResourceBase(std::shared_ptr<DeviceLink> link, D3DPOOL pool, bool counted)
    : link_(std::move(link)), pool_(pool), counted_(counted && pool == D3DPOOL_DEFAULT) {
  // Only default-pool resources that ask to be counted raise liveDefault, and the destructor
  // undoes exactly this step.
  if (counted_) ++link_->liveDefault;
}

ResourceBase::~ResourceBase() {
  if (counted_) --link_->liveDefault;
}

// Hands out the device with a new reference, or INVALIDCALL when the link no longer holds a
// device.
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

// Builds a stand-alone depth-stencil surface: a renderbuffer with no storage yet and a zero-byte
// charge, which MakeStorage fills in later.
GlSurface::GlSurface(std::shared_ptr<DeviceLink> link, UINT width, UINT height, D3DFORMAT format)
    : link_(std::move(link)), width_(width), height_(height), format_(format) {
  link_->runtime->MakeCurrentAny();
  // GL object calls need a current context, hence MakeCurrentAny just before.
  glGenRenderbuffers(1, &renderbuffer_);
  // Naming it makes it a renderbuffer object; its storage comes with MakeStorage.
  glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer_);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  ++link_->liveSurfaces;
  charge_ = std::make_unique<MemoryCharge>(&link_->memory, MemoryKind::kDepthSurface);
}

bool GlSurface::HasStorage() const { return texture_ ? texture_->HasStorage() : stored_; }

// A level surface defers to its texture. Once storage exists, or when no renderbuffer was made,
// this returns the current state without calling GL again.
bool GlSurface::MakeStorage() {
  if (texture_) return texture_->MakeStorage();
  if (stored_ || !renderbuffer_) return stored_;
  link_->runtime->MakeCurrentAny();
  // Drains old errors so that the check below sees only errors raised by these calls.
  while (glGetError() != GL_NO_ERROR) {
  }
  glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer_);
  // Whatever depth format was asked for, storage is 24-bit depth with 8-bit stencil, which is why
  // the charge is 4 bytes per pixel. Example: 1024x768 gives 3,145,728 bytes.
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, static_cast<GLsizei>(width_),
                        static_cast<GLsizei>(height_));
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  if (glGetError() != GL_NO_ERROR) {
    sw::Log(sw::LogLevel::kError, "Direct3D: depth surface %ux%u could not be made", width_, height_);
    return false;
  }
  stored_ = true;
  charge_->SetGl(int64_t{4} * width_ * height_);
  // Pending clears need storage to exist, so they run right after it is made.
  DoRememberedClears();
  return true;
}

// Carries out clears asked for before storage existed, using a temporary framebuffer that holds
// only this surface. The current bindings, scissor state and write masks are saved and restored,
// so drawing state is left as it was. A current context is assumed; both callers make one current
// first.
void GlSurface::DoRememberedClears() {
  if (!clearColor_ && !clearDepth_ && !clearStencil_) return;
  // Through a framebuffer of this surface alone.
  GLint draw = 0, read = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  if (texture_) {
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_->name(),
                           static_cast<GLint>(level_));
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
  } else {
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              renderbuffer_);
    glDrawBuffer(GL_NONE);
  }
  glReadBuffer(GL_NONE);
  // glClear obeys the scissor box and the write masks. Both are saved, then opened, so that the
  // remembered clear covers the whole surface with every bit.
  const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
  GLboolean colorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
  GLboolean depthMask = GL_TRUE;
  GLint stencilMask = 0xFF;
  glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
  glGetIntegerv(GL_STENCIL_WRITEMASK, &stencilMask);
  glDisable(GL_SCISSOR_TEST);
  GLbitfield mask = 0;
  if (clearColor_) {
    glClearColor(clearRgba_[0], clearRgba_[1], clearRgba_[2], clearRgba_[3]);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if (clearDepth_) {
    glClearDepth(clearZ_);
    glDepthMask(GL_TRUE);
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  if (clearStencil_) {
    glClearStencil(clearS_);
    glStencilMask(0xFF);
    mask |= GL_STENCIL_BUFFER_BIT;
  }
  // A single clear with the combined mask, so the color, depth and stencil parts run together.
  glClear(mask);
  glColorMask(colorMask[0], colorMask[1], colorMask[2], colorMask[3]);
  glDepthMask(depthMask);
  glStencilMask(static_cast<GLuint>(stencilMask));
  if (scissor) glEnable(GL_SCISSOR_TEST);
  // Draw and read bindings are restored separately, because they may have been different.
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
  glDeleteFramebuffers(1, &fbo);
  // Resetting the flags makes each remembered clear happen only once.
  clearColor_ = clearDepth_ = clearStencil_ = false;
}

// A null pointer leaves that part unchanged, and a later call overwrites an earlier value for the
// same part. Depth is clamped to [0, 1]; stencil keeps its low 8 bits, so 0x1FF becomes 0xFF.
void GlSurface::ClearLater(const float* color, const float* z, const DWORD* stencil) {
  if (color) {
    clearColor_ = true;
    std::copy(color, color + 4, clearRgba_);
  }
  if (z) {
    clearDepth_ = true;
    clearZ_ = std::clamp(*z, 0.0f, 1.0f);
  }
  if (stencil) {
    clearStencil_ = true;
    clearS_ = static_cast<GLint>(*stencil & 0xFF);
  }
}

GlSurface::~GlSurface() {
  // The charge goes first, so the account is settled before the GL object is deleted.
  charge_.reset();
  // Only the stand-alone constructor makes a renderbuffer; level surfaces hold none, so they skip
  // GL and the counter here.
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

// Level surfaces share their texture's reference count, so holding a surface keeps the whole
// texture alive. Stand-alone surfaces count for themselves and delete themselves at zero.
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

// A level surface's container is its texture, found through the texture's QueryInterface; a
// stand-alone surface has no container.
HRESULT GlSurface::GetContainer(REFIID riid, void** container) {
  if (!container) return D3DERR_INVALIDCALL;
  if (texture_) return texture_->QueryInterface(riid, container);
  *container = nullptr;
  return E_NOINTERFACE;
}

HRESULT GlSurface::GetDesc(D3DSURFACE_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  // A stand-alone surface always reports depth-stencil usage, the default pool and no
  // multisampling.
  if (texture_) return texture_->GetLevelDesc(level_, desc);
  *desc = {format_, D3DRTYPE_SURFACE, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT,
           D3DMULTISAMPLE_NONE, 0, width_, height_};
  return D3D_OK;
}

HRESULT GlSurface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  // Only texture levels can be locked; depth surfaces cannot.
  if (!texture_) return D3DERR_INVALIDCALL;
  return texture_->LockRect(level_, locked, rect, flags);
}

HRESULT GlSurface::UnlockRect() {
  if (!texture_) return D3DERR_INVALIDCALL;
  return texture_->UnlockRect(level_);
}

// ---- textures ----

namespace {

// The internal flag wins first (back buffer), then render-target usage, then the pool. Pools other
// than managed and default count as system textures.
MemoryKind KindOf(D3DPOOL pool, DWORD usage, bool internalObject) {
  if (internalObject) return MemoryKind::kBackBuffer;
  if (usage & D3DUSAGE_RENDERTARGET) return MemoryKind::kRenderTarget;
  switch (pool) {
    case D3DPOOL_MANAGED: return MemoryKind::kManagedTexture;
    case D3DPOOL_DEFAULT: return MemoryKind::kDefaultTexture;
    default: return MemoryKind::kSystemTexture;
  }
}

// The memory of the largest level lock given back since the last present, lent to the
// next lock it fits: a load fills one picture after another, and fresh memory for each
// would be mapped and faulted in page by page. Small locks are left to the allocator.
constexpr size_t kSpareMinimum = size_t{256} << 10;
// Guards the single spare buffer, which locks on any thread may take or give back.
std::mutex spareMutex;
std::vector<BYTE> spareLevelMemory;

// n bytes of zeros, in the spare memory when it fits.
void TakeLevelMemory(std::vector<BYTE>& memory, size_t n) {
  if (n >= kSpareMinimum) {
    std::lock_guard<std::mutex> lock(spareMutex);
    if (spareLevelMemory.capacity() >= n) memory.swap(spareLevelMemory);
  }
  memory.assign(n, 0);
}

// Frees memory, or keeps it as the spare when it is the largest.
void GiveBackLevelMemory(std::vector<BYTE>& memory) {
  // Only the larger of the two buffers is kept. After a swap, memory holds the old spare, and the
  // last line frees that. Example: giving back 2 MiB while the spare holds 1 MiB keeps the 2 MiB
  // and frees the 1 MiB.
  if (memory.capacity() >= kSpareMinimum) {
    std::lock_guard<std::mutex> lock(spareMutex);
    if (memory.capacity() > spareLevelMemory.capacity()) memory.swap(spareLevelMemory);
  }
  std::vector<BYTE>().swap(memory);
}

}  // namespace

// Declaring freed before the lock means the lock is released first, so the spare's memory is freed
// outside the mutex.
void ReleaseSpareLevelMemory() {
  std::vector<BYTE> freed;
  std::lock_guard<std::mutex> lock(spareMutex);
  freed.swap(spareLevelMemory);
}

// The textures of one content: members[0] is charged its GL bytes.
struct SharedGlTexture {
  const GlRuntime* runtime = nullptr;
  // Content key under which this group is offered, paired with runtime in the table.
  TextureContentKey key;
  bool offered = true;  // found by FindShared (until a member's pixels change)
  GLuint name = 0;
  UINT width = 0, height = 0, levels = 0;
  const GlFormat* format = nullptr;
  // Per-level state copied into each texture that joins the group.
  std::vector<bool> filled;
  std::vector<bool> alphaOne;
  // Highest written level, copied into members so their sampling range matches.
  int maxWritten = -1;
  // GL bytes of the shared storage, moved to the next front member when the charged one leaves.
  int64_t glBytes = 0;
  // Changed only under the shared table's mutex.
  std::vector<GlTexture*> members;
};

GlTexture::GlTexture(std::shared_ptr<DeviceLink> link, UINT width, UINT height, UINT levels,
                     DWORD usage, const GlFormat& format, D3DPOOL pool, bool internalObject)
    : ResourceBase(std::move(link), pool, !internalObject), format_(&format), usage_(usage),
      backBuffer_(internalObject), charge_(&link_->memory, KindOf(pool, usage, internalObject)) {
  // Level sizes and surfaces must exist before NewGlTexture specifies them.
  InitLevels(width, height, levels);
  link_->runtime->MakeCurrentAny();
  // A render target's pixels come from the GPU: its storage waits for the first need.
  stored_ = !(usage & D3DUSAGE_RENDERTARGET);
  // Render targets get a name with no levels specified yet; other textures get full storage at
  // once.
  name_ = NewGlTexture(!stored_);
  // Textures that keep a copy get zeroed CPU memory for every level up front, and it is charged as
  // CPU bytes.
  if (!(usage & D3DUSAGE_RENDERTARGET) && KeepsCopy()) {
    for (UINT i = 0; i < levels_.size(); ++i) {
      levels_[i].memory.assign(LevelBytes(i), 0);
      charge_.AddCpu(static_cast<int64_t>(levels_[i].memory.size()));
    }
  }
  // A failed texture still exists with name_ 0. Upload, MakeStorage and WriteLevel check the name
  // and do nothing or fail.
  if (!name_) {
    sw::Log(sw::LogLevel::kError, "Direct3D: texture %ux%u format %u could not be made", width, height,
                 static_cast<unsigned>(format.format));
  } else if (stored_) {
    charge_.SetGl(StorageBytes());
  }
  ++link_->liveTextures;
}

// Joins an existing shared GL texture: it copies the level state and does no GL work. It is
// charged no GL bytes, because only the group's front member carries them.
GlTexture::GlTexture(std::shared_ptr<DeviceLink> link, std::shared_ptr<SharedGlTexture> shared)
    : ResourceBase(std::move(link), D3DPOOL_MANAGED, true), format_(shared->format), usage_(0),
      charge_(&link_->memory, MemoryKind::kManagedTexture), shared_(std::move(shared)) {
  InitLevels(shared_->width, shared_->height, shared_->levels);
  for (size_t i = 0; i < levels_.size(); ++i) {
    levels_[i].filled = shared_->filled[i];
    levels_[i].alphaOne = shared_->alphaOne[i];
  }
  maxWritten_ = shared_->maxWritten;
  name_ = shared_->name;
  stored_ = true;
  ++link_->liveTextures;
}

// Example: 256x64 halves to 1x1 in 8 steps, giving 9 levels. A request of 0, or of more than 9,
// becomes 9, and a render target always gets 1.
UINT GlTexture::LevelCount(UINT width, UINT height, UINT levels, DWORD usage) {
  UINT full = 1;
  for (UINT w = width, h = height; w > 1 || h > 1; w = std::max(1u, w / 2), h = std::max(1u, h / 2))
    ++full;
  if (levels == 0 || levels > full) levels = full;
  if (usage & D3DUSAGE_RENDERTARGET) levels = 1;
  return levels;
}

// Sizes are halved by shifting, with a minimum of 1: level 7 of 256x64 is 2x1. Each level gets a
// surface that points back at this texture.
void GlTexture::InitLevels(UINT width, UINT height, UINT levels) {
  levels_.resize(LevelCount(width, height, levels, usage_));
  for (UINT i = 0; i < levels_.size(); ++i) {
    levels_[i].width = std::max(1u, width >> i);
    levels_[i].height = std::max(1u, height >> i);
    levels_[i].surface = std::make_unique<GlSurface>(this, i);
  }
}

// Binds on kScratchTextureUnit and then makes unit 0 active again. MAX_LEVEL 0 limits sampling to
// level 0 until MarkWritten raises it. Any GL error deletes the new name and returns 0.
GLuint GlTexture::NewGlTexture(bool empty) const {
  while (glGetError() != GL_NO_ERROR) {
  }
  GLuint name = 0;
  glGenTextures(1, &name);
  glActiveTexture(GL_TEXTURE0 + kScratchTextureUnit);
  glBindTexture(GL_TEXTURE_2D, name);
  if (!empty) SpecifyLevels();
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, format_->swizzle);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  if (glGetError() != GL_NO_ERROR) {
    glDeleteTextures(1, &name);
    return 0;
  }
  return name;
}

bool GlTexture::MakeStorage() {
  // Returns true at once when storage already exists. A texture without a name cannot get storage.
  if (stored_ || !name_) return stored_;
  link_->runtime->MakeCurrentAny();
  while (glGetError() != GL_NO_ERROR) {
  }
  glActiveTexture(GL_TEXTURE0 + kScratchTextureUnit);
  glBindTexture(GL_TEXTURE_2D, name_);
  SpecifyLevels();
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  if (glGetError() != GL_NO_ERROR) {
    sw::Log(sw::LogLevel::kError, "Direct3D: texture %ux%u format %u could not be given storage",
            width(), height(), static_cast<unsigned>(format_->format));
    return false;
  }
  stored_ = true;
  charge_.SetGl(StorageBytes());
  // Clears remembered by the level surfaces before storage existed are carried out now.
  for (Level& l : levels_) l.surface->DoRememberedClears();
  return true;
}

// Compressed levels must be given data, so a zeroed buffer of the level's block size is passed.
// Plain levels pass null and get undefined contents.
void GlTexture::SpecifyLevels() const {
  for (UINT i = 0; i < levels_.size(); ++i) {
    const Level& l = levels_[i];
    if (format_->compressed) {
      std::vector<BYTE> zero(RowPitch(*format_, l.width) * RowCount(*format_, l.height));
      glCompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), format_->internalFormat,
                             static_cast<GLsizei>(l.width), static_cast<GLsizei>(l.height), 0,
                             static_cast<GLsizei>(zero.size()), zero.data());
    } else {
      glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), static_cast<GLint>(format_->internalFormat),
                   static_cast<GLsizei>(l.width), static_cast<GLsizei>(l.height), 0,
                   format_->uploadFormat, format_->uploadType, nullptr);
    }
  }
}

// Sum over every level, e.g. 256x256 A8R8G8B8 with 9 levels gives 262,144 + 65,536 + ... + 4
// bytes.
int64_t GlTexture::StorageBytes() const {
  int64_t bytes = 0;
  for (UINT i = 0; i < levels_.size(); ++i) bytes += static_cast<int64_t>(LevelBytes(i));
  return bytes;
}

GlTexture::~GlTexture() {
  // Unregisters the texture from the device while the device still exists.
  if (link_->device) link_->device->ForgetTexture(this);
  link_->runtime->MakeCurrentAny();
  // A shared GL texture goes with the last texture that names it.
  const bool last = !shared_ || LeaveShared();
  if (name_ && last) glDeleteTextures(1, &name_);
  --link_->liveTextures;
}

// ---- shared textures ----

namespace {

using SharedSlot = std::pair<const GlRuntime*, TextureContentKey>;

// Offered groups keyed by runtime and content key. Weak pointers keep the table from holding
// groups alive.
struct SharedTable {
  std::mutex mutex;
  std::map<SharedSlot, std::weak_ptr<SharedGlTexture>> offered;
};

SharedTable& Shared() {
  static SharedTable* table = new SharedTable;  // outlives every texture, also at exit
  return *table;
}

}  // namespace

// Returns a new texture joined to an offered group whose size, level count and format match, or
// null otherwise. Levels are normalised with LevelCount, so a request of 0 matches an explicit
// full count. The texture is built while the table mutex is held, so its joining is atomic with
// the lookup.
GlTexture* GlTexture::FindShared(const std::shared_ptr<DeviceLink>& link, const TextureContentKey& key,
                                 UINT width, UINT height, UINT levels, const GlFormat& format) {
  SharedTable& table = Shared();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto found = table.offered.find({link->runtime.get(), key});
  if (found == table.offered.end()) return nullptr;
  std::shared_ptr<SharedGlTexture> shared = found->second.lock();
  if (!shared || shared->width != width || shared->height != height ||
      shared->levels != LevelCount(width, height, levels, 0) || shared->format->format != format.format)
    return nullptr;
  auto* t = new GlTexture(link, shared);
  shared->members.push_back(t);
  return t;
}

// Only unshared, named, managed, non-render-target textures with no level locked can start a
// group. The offer is refused while a live group holds the slot. The creator becomes members[0]
// and so keeps its GL charge.
bool GlTexture::Share(const TextureContentKey& key) {
  if (shared_ || !name_ || pool_ != D3DPOOL_MANAGED || (usage_ & D3DUSAGE_RENDERTARGET)) return false;
  for (const Level& l : levels_)
    if (l.locked) return false;
  SharedTable& table = Shared();
  std::lock_guard<std::mutex> lock(table.mutex);
  const SharedSlot slot{link_->runtime.get(), key};
  if (auto found = table.offered.find(slot); found != table.offered.end() && !found->second.expired())
    return false;
  auto shared = std::make_shared<SharedGlTexture>();
  shared->runtime = slot.first;
  shared->key = key;
  shared->name = name_;
  shared->width = levels_[0].width;
  shared->height = levels_[0].height;
  shared->levels = static_cast<UINT>(levels_.size());
  shared->format = format_;
  for (const Level& l : levels_) {
    shared->filled.push_back(l.filled);
    shared->alphaOne.push_back(l.alphaOne);
  }
  shared->maxWritten = maxWritten_;
  shared->glBytes = StorageBytes();
  shared->members.push_back(this);
  table.offered[slot] = shared;
  shared_ = std::move(shared);
  return true;
}

// Matches the key under any runtime, not only this texture's.
bool GlTexture::AnyShared(const TextureContentKey& key) {
  SharedTable& table = Shared();
  std::lock_guard<std::mutex> lock(table.mutex);
  for (const auto& [slot, shared] : table.offered)
    if (slot.second == key && !shared.expired()) return true;
  return false;
}

size_t GlTexture::SharedBy() const {
  // An unshared texture counts as used by itself alone.
  if (!shared_) return 1;
  std::lock_guard<std::mutex> lock(Shared().mutex);
  return shared_->members.size();
}

// Removes this texture from its group and returns whether it was the last member, which tells the
// caller to delete the GL name. Example: members [A, B, C]; when A leaves, A's GL charge drops to
// 0 and B is charged glBytes. When the last member leaves, the slot is erased if still offered.
bool GlTexture::LeaveShared() {
  SharedTable& table = Shared();
  std::lock_guard<std::mutex> lock(table.mutex);
  std::vector<GlTexture*>& members = shared_->members;
  const bool charged = !members.empty() && members.front() == this;
  members.erase(std::remove(members.begin(), members.end(), this), members.end());
  const bool last = members.empty();
  if (last && shared_->offered) {
    table.offered.erase({shared_->runtime, shared_->key});
    shared_->offered = false;
  }
  if (charged) {
    charge_.SetGl(0);
    if (!last) members.front()->charge_.SetGl(shared_->glBytes);
  }
  shared_.reset();
  return last;
}

// The offer is withdrawn first so that no texture joins content that is about to change. A sole
// member simply keeps the name. Otherwise the filled levels are copied into a new GL texture
// through read-back and upload, and this texture leaves the group and takes the copy. The result
// is false only when the new texture cannot be made.
bool GlTexture::Unshare() {
  if (!shared_) return true;
  {
    SharedTable& table = Shared();
    std::lock_guard<std::mutex> lock(table.mutex);
    if (shared_->offered) {
      table.offered.erase({shared_->runtime, shared_->key});
      shared_->offered = false;
    }
    if (shared_->members.size() == 1) {
      // The only one: the GL texture (and its charge) is this texture's own now.
      shared_.reset();
      return true;
    }
  }
  link_->runtime->MakeCurrentAny();
  const GLuint own = NewGlTexture(false);
  if (!own) return false;
  std::vector<BYTE> pixels;
  for (UINT i = 0; i < levels_.size(); ++i) {
    if (!levels_[i].filled) continue;
    pixels.resize(LevelBytes(i));
    ReadBack(i, name_, pixels.data());
    UploadInto(own, i, pixels.data(), pixels.size());
  }
  // The device is told to forget this texture before its GL name changes.
  if (link_->device) link_->device->ForgetTexture(this);
  LeaveShared();
  name_ = own;
  charge_.SetGl(StorageBytes());
  // The copy starts with MAX_LEVEL 0 from NewGlTexture, so the written range must be set again; at
  // 0 nothing needs changing.
  if (maxWritten_ > 0) {
    glActiveTexture(GL_TEXTURE0 + kScratchTextureUnit);
    glBindTexture(GL_TEXTURE_2D, name_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, maxWritten_);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
  }
  return true;
}

HRESULT GlTexture::QueryInterface(REFIID riid, void** object) {
  // The base texture and resource interfaces are answered here; every other IID goes to ComObject.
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
  // The reference goes on the texture, because level surfaces share its count.
  AddRef();
  return D3D_OK;
}

HRESULT GlTexture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  if (!locked) return D3DERR_INVALIDCALL;
  locked->pBits = nullptr;
  locked->Pitch = 0;
  if (level >= levels_.size()) return D3DERR_INVALIDCALL;
  Level& l = levels_[level];
  // Render targets cannot be locked, and each level holds at most one lock at a time.
  if ((usage_ & D3DUSAGE_RENDERTARGET) || l.locked) return D3DERR_INVALIDCALL;
  UINT x = 0, y = 0;
  if (rect) {
    // The rectangle must be non-empty and inside the level, with right and bottom exclusive.
    if (rect->left < 0 || rect->top < 0 || rect->right > static_cast<LONG>(l.width) ||
        rect->bottom > static_cast<LONG>(l.height) || rect->left >= rect->right ||
        rect->top >= rect->bottom)
      return D3DERR_INVALIDCALL;
    x = static_cast<UINT>(rect->left);
    y = static_cast<UINT>(rect->top);
    // For compressed formats, offsets are in 4x4 blocks: left 8, top 4 becomes block 2, 1.
    if (format_->compressed) {
      x /= 4;
      y /= 4;
    }
  }
  // A writing lock changes content that other textures might share, so the texture must own its GL
  // texture first.
  if (!(flags & D3DLOCK_READONLY) && !Unshare()) return D3DERR_OUTOFVIDEOMEMORY;
  const UINT pitch = RowPitch(*format_, l.width);
  UINT firstRow = 0;  // the level's row that l.memory starts with
  // Textures without a copy get temporary memory that lives only for this lock.
  if (!KeepsCopy()) {
    // Old pixels are needed unless the lock discards them or the level was never filled.
    const bool read = l.filled && !(flags & D3DLOCK_DISCARD);
    // A part that is only read: only its rows are read back and held.
    const bool part = rect && (flags & D3DLOCK_READONLY) && !format_->compressed &&
                      (!read || link_->runtime->readsTextureRows());
    // Example: a 256-wide A8R8G8B8 level has pitch 1024. A read-only rect with top 100 and bottom
    // 120 holds rows 100 to 119, so 20 rows and 20,480 bytes, with firstRow 100.
    const UINT rows = part ? static_cast<UINT>(rect->bottom) - y : RowCount(*format_, l.height);
    if (part) firstRow = y;
    TakeLevelMemory(l.memory, size_t{pitch} * rows);
    charge_.AddCpu(static_cast<int64_t>(l.memory.size()));
    if (read) ReadBack(level, firstRow, rows);
  }
  locked->Pitch = static_cast<INT>(pitch);
  // The offset is relative to firstRow. For the example above with left 10, pBits points 40 bytes
  // into the memory.
  locked->pBits = l.memory.data() + static_cast<size_t>(y - firstRow) * pitch + x * format_->bytesPerPixel;
  l.locked = true;
  l.readOnly = (flags & D3DLOCK_READONLY) != 0;
  return D3D_OK;
}

HRESULT GlTexture::UnlockRect(UINT level) {
  // Unlocking a level that is not locked, or is out of range, is an error.
  if (level >= levels_.size() || !levels_[level].locked) return D3DERR_INVALIDCALL;
  Level& l = levels_[level];
  l.locked = false;
  // A writing unlock uploads the whole level, even when only a rectangle was locked.
  if (!l.readOnly) Upload(level, l.memory.data(), l.memory.size());
  // Temporary lock memory is uncharged and handed to the spare or freed.
  if (!KeepsCopy()) {
    charge_.AddCpu(-static_cast<int64_t>(l.memory.size()));
    GiveBackLevelMemory(l.memory);
  }
  return D3D_OK;
}

size_t GlTexture::LevelBytes(UINT level) const {
  const Level& l = levels_[level];
  // Example: DXT5 at 64x64 gives 16 blocks of 16 bytes per row, times 16 rows, so 4,096 bytes.
  return size_t{RowPitch(*format_, l.width)} * RowCount(*format_, l.height);
}

// Reads rows first to first + rows - 1 of the level into l.memory, after making sure storage
// exists. The whole level takes the bound-texture path; a part uses glGetTextureSubImage, which
// reads by name without binding.
void GlTexture::ReadBack(UINT level, UINT first, UINT rows) {
  if (!name_ || !MakeStorage()) return;
  link_->runtime->MakeCurrentAny();
  Level& l = levels_[level];
  if (first == 0 && rows == RowCount(*format_, l.height)) {
    ReadBack(level, name_, l.memory.data());
    return;
  }
  // Pack alignment 1 keeps the rows tightly at pitch; it is reset to 4, the GL default,
  // afterwards.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glGetTextureSubImage(name_, static_cast<GLint>(level), 0, static_cast<GLint>(first), 0,
                       static_cast<GLsizei>(l.width), static_cast<GLsizei>(rows), 1, format_->uploadFormat,
                       format_->uploadType, static_cast<GLsizei>(l.memory.size()), l.memory.data());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
}

// Reads a whole level of texture from into into, which must hold LevelBytes(level) bytes.
void GlTexture::ReadBack(UINT level, GLuint from, BYTE* into) const {
  glActiveTexture(GL_TEXTURE0 + kScratchTextureUnit);
  glBindTexture(GL_TEXTURE_2D, from);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  if (format_->compressed)
    glGetCompressedTexImage(GL_TEXTURE_2D, static_cast<GLint>(level), into);
  else
    glGetTexImage(GL_TEXTURE_2D, static_cast<GLint>(level), format_->uploadFormat,
                  format_->uploadType, into);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
}

// alphaOne is tracked only for A8R8G8B8 textures that are not render targets; every other format
// reports false.
void GlTexture::Upload(UINT level, const BYTE* bits, size_t size) {
  if (!name_) return;
  link_->runtime->MakeCurrentAny();
  UploadInto(name_, level, bits, size);
  levels_[level].filled = true;
  levels_[level].alphaOne = format_->format == D3DFMT_A8R8G8B8 &&
                            !(usage_ & D3DUSAGE_RENDERTARGET) && AllAlphaOne(bits, size);
  MarkWritten(level);
}

// Always replaces the whole level from 0, 0. The size argument is passed only to the compressed
// call.
void GlTexture::UploadInto(GLuint into, UINT level, const BYTE* bits, size_t size) const {
  const Level& l = levels_[level];
  glActiveTexture(GL_TEXTURE0 + kScratchTextureUnit);
  glBindTexture(GL_TEXTURE_2D, into);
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
}

// True only when some level has been written and every level from 0 to the highest written one is
// filled with alpha 255.
bool GlTexture::AlphaIsOne() const {
  if (maxWritten_ < 0 || (usage_ & D3DUSAGE_RENDERTARGET)) return false;
  for (int i = 0; i <= maxWritten_ && i < static_cast<int>(levels_.size()); ++i)
    if (!levels_[i].filled || !levels_[i].alphaOne) return false;
  return true;
}

// Copies pixels from caller memory with the given pitch into the level. The pitch must be at least
// the packed row length, and a locked level is refused.
HRESULT GlTexture::WriteLevel(UINT level, const void* bits, UINT pitch) {
  if (!bits || level >= levels_.size() || !name_) return D3DERR_INVALIDCALL;
  Level& l = levels_[level];
  const UINT row = RowPitch(*format_, l.width), rows = RowCount(*format_, l.height);
  if (pitch < row || l.locked) return D3DERR_INVALIDCALL;
  // Unshare and storage come first, because the upload changes the level and needs GL storage.
  if (!Unshare() || !MakeStorage()) return D3DERR_OUTOFVIDEOMEMORY;
  // Packed rows of a texture without a copy go to GL as they are.
  if (l.memory.empty() && pitch == row) {
    Upload(level, static_cast<const BYTE*>(bits), static_cast<size_t>(row) * rows);
    return D3D_OK;
  }
  // System-memory textures take the pixels into their copy; others only pack them.
  std::vector<BYTE> packed;
  if (l.memory.empty()) packed.resize(static_cast<size_t>(row) * rows);
  std::vector<BYTE>& dst = l.memory.empty() ? packed : l.memory;
  // Example: width 100 A8R8G8B8 gives row 400. With a pitch of 512, the first 400 bytes of each
  // 512 are packed.
  for (UINT y = 0; y < rows; ++y)
    std::memcpy(dst.data() + static_cast<size_t>(y) * row,
                static_cast<const BYTE*>(bits) + static_cast<size_t>(y) * pitch, row);
  Upload(level, dst.data(), dst.size());
  return D3D_OK;
}

// Only raises the sampled range; writing a lower level never lowers it.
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
  // Creates the buffer with no data; memory_ is the zeroed CPU copy that locks return.
  // GL_COPY_WRITE_BUFFER is used so that the array and element bindings used for drawing stay as
  // they are.
  glGenBuffers(1, &name_);
  glBindBuffer(GL_COPY_WRITE_BUFFER, name_);
  // Dynamic buffers are hinted as streamed, others as static.
  glBufferData(GL_COPY_WRITE_BUFFER, size, nullptr,
               (usage & D3DUSAGE_DYNAMIC) ? GL_STREAM_DRAW : GL_STATIC_DRAW);
  glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
}

GlBufferStore::~GlBufferStore() {
  if (name_) glDeleteBuffers(1, &name_);
}

// Nested locks widen one dirty range, and a discard flag stays set until the first lock of the
// next round. Example: 256 bytes, offset 64, size 0 gives size 192 and range [64, 256); a second
// lock of [0, 32) widens the range to [0, 256).
HRESULT GlBufferStore::Lock(UINT offset, UINT size, void** data, DWORD flags) {
  if (!data) return D3DERR_INVALIDCALL;
  *data = nullptr;
  const UINT total = static_cast<UINT>(memory_.size());
  if (offset > total) return D3DERR_INVALIDCALL;
  if (size == 0) size = total - offset;
  // Checked against total - offset so that offset + size cannot overflow.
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
    // A read-only first lock leaves the range empty; later writing locks in the same round widen
    // it from there.
    if (locks_ == 0) dirtyEnd_ = dirtyBegin_;
  }
  ++locks_;
  *data = memory_.data() + offset;
  return D3D_OK;
}

HRESULT GlBufferStore::Unlock() {
  if (locks_ == 0) return D3DERR_INVALIDCALL;
  // Only the last unlock of a round uploads; an empty range without discard uploads nothing.
  if (--locks_ > 0) return D3D_OK;
  if (dirtyEnd_ <= dirtyBegin_ && !discard_) return D3D_OK;
  // version_ counts uploads of new contents.
  ++version_;
  glBindBuffer(GL_COPY_WRITE_BUFFER, name_);
  // A discard, or a dirty range that covers the whole buffer, re-specifies all the storage;
  // otherwise only the dirty bytes are sent.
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
  // Counted in the link so that live vertex buffers can be told apart from other resources.
  ++link_->liveVertexBuffers;
}

GlVertexBuffer::~GlVertexBuffer() {
  // Unregisters from the device while it still exists, before the counter drops.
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
  // Unregisters from the device while it still exists, before the counter drops.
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
  // dynamic_cast gives null for objects of any other implementation, as well as for null input.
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
