#include "platform/d3dx9/d3dx9tex.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <new>

#include "platform/d3d9/gl_device.h"
#include "platform/d3dx9/image_convert.h"
#include "platform/d3dx9/image_dds_write.h"
#include "platform/win32/file.h"
#include "platform/win32/text.h"

using sw::image::Image;
using sw::image::ImageLevel;
using sw::image::PixelFormat;
using sw::image::PixelRect;
using sw::image::Rgba;

namespace {

constexpr HRESULT kFileNotFound = MAKE_HRESULT_U32(0x80070002u);
// Files larger than this are not read as pictures.
constexpr std::size_t kMaxFileBytes = std::size_t{1} << 28;
// No device makes a texture with a longer side.
constexpr UINT kMaxTextureSide = 8192;

UINT NextPowerOfTwo(UINT v) {
  UINT p = 1;
  while (p < v && p < (1u << 31)) p <<= 1;
  return p;
}

PixelFormat ToPixel(D3DFORMAT f) { return static_cast<PixelFormat>(f); }

// The format a texture is created in for a requested one.
D3DFORMAT TextureFormat(D3DFORMAT requested, PixelFormat picture) {
  if (requested == D3DFMT_UNKNOWN) requested = static_cast<D3DFORMAT>(picture);
  if (requested == D3DFMT_UNKNOWN) return D3DFMT_A8R8G8B8;
  if (requested == D3DFMT_R8G8B8) return D3DFMT_X8R8G8B8;
  if (!sw::image::CanConvert(ToPixel(requested))) return D3DFMT_A8R8G8B8;
  return requested;
}

bool ScalesToFill(DWORD filter) { return filter == D3DX_DEFAULT || (filter & 0xFF) != D3DX_FILTER_NONE; }

// A locked level or surface, unlocked when it goes out of scope.
class LockedLevel {
 public:
  LockedLevel(IDirect3DTexture9* tex, UINT level, DWORD flags) : tex_(tex), level_(level) {
    D3DSURFACE_DESC d{};
    D3DLOCKED_RECT lr{};
    if (FAILED(tex->GetLevelDesc(level, &d)) || FAILED(tex->LockRect(level, &lr, nullptr, flags)))
      return;
    Set(d, lr);
  }
  LockedLevel(IDirect3DSurface9* surface, DWORD flags) : surface_(surface) {
    D3DSURFACE_DESC d{};
    D3DLOCKED_RECT lr{};
    if (FAILED(surface->GetDesc(&d)) || FAILED(surface->LockRect(&lr, nullptr, flags))) return;
    Set(d, lr);
  }
  ~LockedLevel() {
    if (!locked_) return;
    if (tex_) tex_->UnlockRect(level_);
    if (surface_) surface_->UnlockRect();
  }
  LockedLevel(const LockedLevel&) = delete;
  LockedLevel& operator=(const LockedLevel&) = delete;

  bool ok() const { return locked_; }
  const PixelRect& rect() const { return rect_; }

 private:
  void Set(const D3DSURFACE_DESC& d, const D3DLOCKED_RECT& lr) {
    locked_ = true;
    if (!lr.pBits || lr.Pitch <= 0) return;  // nothing to touch; rect stays empty
    rect_ = {ToPixel(d.Format), static_cast<BYTE*>(lr.pBits), static_cast<UINT>(lr.Pitch), d.Width,
             d.Height};
  }
  IDirect3DTexture9* tex_ = nullptr;
  IDirect3DSurface9* surface_ = nullptr;
  UINT level_ = 0;
  bool locked_ = false;
  PixelRect rect_;
};

// A part of a pixel rectangle sharing its memory.
PixelRect SubRect(const PixelRect& r, UINT x, UINT y, UINT w, UINT h) {
  PixelRect s = r;
  s.bits = r.bits + size_t{y} * r.pitch + size_t{x} * sw::image::BytesPerPixel(r.format);
  s.width = w;
  s.height = h;
  return s;
}

void ZeroRect(const PixelRect& r) {
  const size_t row = size_t{r.width} * sw::image::BytesPerPixel(r.format);
  for (UINT y = 0; y < r.height; ++y) std::memset(r.bits + size_t{y} * r.pitch, 0, row);
}

// Places a width x height picture into dst: scaled to fill, or unscaled into the top-left
// corner with the rest of dst cleared. convert(w, h, into) converts the picture's top-left
// w x h pixels (all of them when scaling) into `into`.
template <class Convert>
bool Place(PixelFormat format, UINT width, UINT height, const PixelRect& dst, bool scale,
           Convert convert) {
  if (scale) return convert(width, height, dst);
  if (!sw::image::CanConvert(format) || !sw::image::CanConvert(dst.format)) return false;
  ZeroRect(dst);
  const UINT w = std::min(width, dst.width), h = std::min(height, dst.height);
  return convert(w, h, SubRect(dst, 0, 0, w, h));
}

// Copies src into dst as Place does.
bool PlaceRect(const PixelRect& src, const PixelRect& dst, bool scale) {
  return Place(src.format, src.width, src.height, dst, scale, [&](UINT w, UINT h, const PixelRect& into) {
    return sw::image::ConvertRect(SubRect(src, 0, 0, w, h), into);
  });
}

void ApplyColorKey(Image& img, D3DCOLOR key) {
  // Keyed pictures are worked on as A8R8G8B8.
  for (ImageLevel& level : img.levels) {
    ImageLevel argb = sw::image::MakeLevel(PixelFormat::A8R8G8B8, level.width, level.height);
    sw::image::ConvertRect(sw::image::RectOf(img.format, level),
                           sw::image::RectOf(PixelFormat::A8R8G8B8, argb));
    for (size_t i = 0; i + 4 <= argb.pixels.size(); i += 4) {
      BYTE* p = &argb.pixels[i];
      D3DCOLOR c = D3DCOLOR_ARGB(p[3], p[2], p[1], p[0]);
      if (c == key) std::memset(p, 0, 4);
    }
    level = std::move(argb);
  }
  img.format = PixelFormat::A8R8G8B8;
}

// Fills every level (in format) from the picture: level 0 placed as the filter asks,
// levels the picture carries at the right size copied, the others reduced from the
// level above.
HRESULT FillLevels(std::vector<ImageLevel>& levels, PixelFormat format, Image& img, DWORD filter) {
  std::vector<Rgba> above;  // pixels of the level above, for reducing
  UINT aboveW = 0, aboveH = 0;
  for (size_t i = 0; i < levels.size(); ++i) {
    const PixelRect dst = sw::image::RectOf(format, levels[i]);
    if (!dst.bits) return D3DERR_INVALIDCALL;
    bool done = false;
    if (i < img.levels.size()) {
      ImageLevel& src = img.levels[i];
      bool sameSize = src.width == dst.width && src.height == dst.height;
      if (i == 0 || sameSize)
        done = PlaceRect(sw::image::RectOf(img.format, src), dst, i == 0 ? ScalesToFill(filter) : true);
    }
    if (!done) {
      if (i == 0) return D3DERR_INVALIDCALL;
      sw::image::WritePixels(sw::image::Resample(above, aboveW, aboveH, dst.width, dst.height), dst);
    }
    if (i + 1 < levels.size()) {
      above = sw::image::ReadPixels(dst);
      aboveW = dst.width;
      aboveH = dst.height;
    }
  }
  return S_OK;
}

D3DXIMAGE_INFO InfoOf(const Image& img) {
  D3DXIMAGE_INFO info{};
  info.Width = img.Width();
  info.Height = img.Height();
  info.Depth = 1;
  info.MipLevels = static_cast<UINT>(img.levels.size());
  info.Format = static_cast<D3DFORMAT>(img.sourceFormat);
  info.ResourceType = D3DRTYPE_TEXTURE;
  info.ImageFileFormat = img.fileFormat;
  return info;
}

// Whether r is a rectangle of at least one pixel inside a w x h area.
bool LiesInside(const RECT& r, UINT w, UINT h) {
  return r.left >= 0 && r.top >= 0 && r.right > r.left && r.bottom > r.top && UINT(r.right) <= w &&
         UINT(r.bottom) <= h;
}

// Narrows area to rect (none: the whole area); false when rect does not lie inside it.
bool NarrowToRect(const RECT* rect, PixelRect* area) {
  if (!rect) return true;
  const RECT& r = *rect;
  if (!LiesInside(r, area->width, area->height)) return false;
  *area = SubRect(*area, r.left, r.top, r.right - r.left, r.bottom - r.top);
  return true;
}

// The rows of a part of a surface that can be locked, read through read-only locks of
// bands of them, so the surface's pixels are never all in memory at once.
class SurfaceRows final : public sw::image::RowSource {
 public:
  // Rows read at a time: 512 KiB of a 2048-pixel-wide A8R8G8B8 picture.
  static constexpr UINT kBand = 64;

  SurfaceRows(IDirect3DSurface9* surface, PixelFormat format, const RECT& area)
      : RowSource(format, UINT(area.right - area.left), UINT(area.bottom - area.top)), surface_(surface),
        area_(area) {}

  bool ReadRows(UINT first, const PixelRect& into) override {
    const RECT band{area_.left, area_.top + LONG(first), area_.right, area_.top + LONG(first + into.height)};
    D3DLOCKED_RECT lr{};
    if (FAILED(surface_->LockRect(&lr, &band, D3DLOCK_READONLY))) return false;
    const bool ok = lr.pBits && lr.Pitch > 0;
    const size_t row = size_t{width} * sw::image::BytesPerPixel(format);
    for (UINT y = 0; ok && y < into.height; ++y)
      std::memcpy(into.bits + size_t{y} * into.pitch, static_cast<const BYTE*>(lr.pBits) + size_t{y} * lr.Pitch,
                  row);
    surface_->UnlockRect();
    return ok;
  }

  // Whether the surface can be locked for reading (a render target cannot).
  bool Readable() {
    const RECT top{area_.left, area_.top, area_.right, area_.top + 1};
    D3DLOCKED_RECT lr{};
    if (FAILED(surface_->LockRect(&lr, &top, D3DLOCK_READONLY))) return false;
    surface_->UnlockRect();
    return lr.pBits && lr.Pitch > 0;
  }

 private:
  IDirect3DSurface9* surface_;
  RECT area_;
};

// PlaceRect from the rows of area of a surface that can be locked, a band at a time.
bool PlaceRows(IDirect3DSurface9* src, PixelFormat format, const RECT& area, const PixelRect& dst,
               bool scale) {
  return Place(format, UINT(area.right - area.left), UINT(area.bottom - area.top), dst, scale,
               [&](UINT w, UINT h, const PixelRect& into) {
                 SurfaceRows rows(src, format, {area.left, area.top, area.left + LONG(w), area.top + LONG(h)});
                 return sw::image::ConvertRect(rows, into, SurfaceRows::kBand);
               });
}

// A system-memory copy of a render target's pixels, and the device that made it.
struct SystemCopy {
  ComPtr<IDirect3DDevice9> device;
  ComPtr<IDirect3DTexture9> texture;
  ComPtr<IDirect3DSurface9> level;
};

// Copies a render target (which cannot be locked) into a new system-memory texture of
// its size and format; false for any other surface.
bool CopyToSystemMemory(IDirect3DSurface9* target, SystemCopy* out) {
  D3DSURFACE_DESC d{};
  IDirect3DDevice9* device = nullptr;
  if (FAILED(target->GetDesc(&d)) || FAILED(target->GetDevice(&device)) || !device) return false;
  out->device = ComPtr<IDirect3DDevice9>(device);
  return SUCCEEDED(out->device->CreateTexture(d.Width, d.Height, 1, 0, d.Format, D3DPOOL_SYSTEMMEM,
                                              out->texture.ReleaseAndGetAddressOf(), nullptr)) &&
         out->texture && SUCCEEDED(out->texture->GetSurfaceLevel(0, out->level.ReleaseAndGetAddressOf())) &&
         out->level && SUCCEEDED(out->device->GetRenderTargetData(target, out->level.Get()));
}

// Copies the pixels of a surface (or of rect within it) into a one-level image in the
// surface's format. A surface that cannot be locked (a render target) is read through
// the device into a system-memory copy first.
bool ReadSurface(IDirect3DSurface9* surface, const RECT* rect, Image* out) {
  auto take = [&](const PixelRect& whole) {
    if (!whole.bits || !sw::image::CanConvert(whole.format)) return false;
    PixelRect r = whole;
    if (!NarrowToRect(rect, &r)) return false;
    out->format = r.format;
    out->levels.clear();
    out->levels.push_back(sw::image::MakeLevel(r.format, r.width, r.height));
    return sw::image::ConvertRect(r, sw::image::RectOf(r.format, out->levels[0]));
  };
  {
    LockedLevel in(surface, D3DLOCK_READONLY);
    if (in.ok()) return take(in.rect());
  }
  SystemCopy copy;
  if (!CopyToSystemMemory(surface, &copy)) return false;
  LockedLevel in(copy.level.Get(), D3DLOCK_READONLY);
  return in.ok() && take(in.rect());
}

// Reads level i of a texture into an image level in the texture's format.
bool ReadLevel(IDirect3DTexture9* tex, UINT i, ImageLevel* out) {
  ComPtr<IDirect3DSurface9> surface;
  Image img;
  if (FAILED(tex->GetSurfaceLevel(i, surface.ReleaseAndGetAddressOf())) || !surface ||
      !ReadSurface(surface.Get(), nullptr, &img))
    return false;
  *out = std::move(img.levels[0]);
  return true;
}

// A render target cannot be locked: its pixels go to a system-memory copy, place writes
// into the copy, and the copy goes back to the target whole.
template <class Place>
bool PlaceThroughSystemCopy(IDirect3DSurface9* target, Place&& place) {
  SystemCopy copy;
  return CopyToSystemMemory(target, &copy) && place(copy.level.Get()) &&
         SUCCEEDED(copy.device->UpdateSurface(copy.level.Get(), nullptr, target, nullptr));
}

}  // namespace

HRESULT D3DXGetImageInfoFromFileInMemory(LPCVOID data, UINT size, D3DXIMAGE_INFO* info) {
  if (!data || !size) return D3DERR_INVALIDCALL;
  Image img;
  HRESULT hr = sw::image::DecodeImage(data, size, &img);
  if (FAILED(hr)) return hr;
  if (info) *info = InfoOf(img);
  return S_OK;
}

namespace sw::d3dx {

namespace {

// What a shared texture was made as: looked up to make another texture of its content
// without preparing its levels again.
struct SharedShape {
  D3DFORMAT format = D3DFMT_UNKNOWN;
  UINT width = 0, height = 0, levels = 0;
  D3DXIMAGE_INFO info{};
};

std::mutex& ShapesMutex() {
  static std::mutex mutex;
  return mutex;
}
std::map<d3d9::TextureContentKey, SharedShape>& Shapes() {
  static auto* shapes = new std::map<d3d9::TextureContentKey, SharedShape>;
  return *shapes;
}
void RememberShape(const d3d9::TextureContentKey& key, const SharedShape& shape) {
  std::lock_guard<std::mutex> lock(ShapesMutex());
  Shapes()[key] = shape;
}
bool KnownShape(const d3d9::TextureContentKey& key, SharedShape* shape) {
  std::lock_guard<std::mutex> lock(ShapesMutex());
  auto found = Shapes().find(key);
  if (found == Shapes().end()) return false;
  *shape = found->second;
  return true;
}

d3d9::TextureContentKey ContentOf(LPCVOID data, UINT size, UINT width, UINT height, UINT mipLevels,
                                  D3DFORMAT format, DWORD filter, D3DCOLOR colorKey) {
  const uint64_t arguments[] = {width, height, mipLevels, static_cast<uint64_t>(format), filter, colorKey};
  return d3d9::TextureContentKey::Of(data, size, arguments, std::size(arguments));
}

HRESULT PrepareLevels(LPCVOID data, UINT size, UINT width, UINT height, UINT mipLevels,
                      D3DFORMAT format, DWORD filter, D3DCOLOR colorKey, bool mayLeaveOut,
                      PreparedPicture* out);

}  // namespace

HRESULT PreparePicture(LPCVOID data, UINT size, UINT width, UINT height, UINT mipLevels,
                       D3DFORMAT format, DWORD filter, D3DCOLOR colorKey, PreparedPicture* out) {
  return PrepareLevels(data, size, width, height, mipLevels, format, filter, colorKey, true, out);
}

namespace {

HRESULT PrepareLevels(LPCVOID data, UINT size, UINT width, UINT height, UINT mipLevels,
                      D3DFORMAT format, DWORD filter, D3DCOLOR colorKey, bool mayLeaveOut,
                      PreparedPicture* out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = PreparedPicture{};
  if (!data || !size) return D3DERR_INVALIDCALL;
  try {
    const d3d9::TextureContentKey content =
        ContentOf(data, size, width, height, mipLevels, format, filter, colorKey);
    SharedShape shape;
    if (mayLeaveOut && KnownShape(content, &shape) && d3d9::GlDevice::SharedTextureExists(content)) {
      // Made already: the texture will name it, and the levels need not be held.
      out->format = shape.format;
      out->info = shape.info;
      out->content = content;
      out->source = {data, size, width, height, mipLevels, format, filter, colorKey};
      return S_OK;
    }
    Image img;
    HRESULT hr = sw::image::DecodeImage(data, size, &img);
    if (FAILED(hr)) return hr;
    if (colorKey != 0) ApplyColorKey(img, colorKey);
    auto side = [](UINT asked, UINT source) {
      if (asked == 0 || asked == D3DX_DEFAULT) return NextPowerOfTwo(source);
      if (asked == D3DX_DEFAULT_NONPOW2 || asked == D3DX_FROM_FILE) return source;
      return asked;
    };
    const UINT w = side(width, img.Width()), h = side(height, img.Height());
    // Larger than any texture a device makes: refused before its levels are allocated.
    if (w == 0 || h == 0 || w > kMaxTextureSide || h > kMaxTextureSide) return D3DERR_INVALIDCALL;
    UINT levels = mipLevels == D3DX_DEFAULT ? 0 : mipLevels;
    if (mipLevels == D3DX_FROM_FILE) levels = static_cast<UINT>(img.levels.size());
    UINT full = 1;
    for (UINT lw = w, lh = h; lw > 1 || lh > 1; lw = std::max(1u, lw / 2), lh = std::max(1u, lh / 2))
      ++full;
    if (levels == 0 || levels > full) levels = full;
    out->format = TextureFormat(format, img.format);
    out->info = InfoOf(img);
    const PixelFormat pixels = ToPixel(out->format);
    out->levels.reserve(levels);
    for (UINT i = 0; i < levels; ++i)
      out->levels.push_back(sw::image::MakeLevel(pixels, std::max(1u, w >> i), std::max(1u, h >> i)));
    hr = FillLevels(out->levels, pixels, img, filter);
    if (FAILED(hr)) {
      *out = PreparedPicture{};
      return hr;
    }
    out->content = content;
    return hr;
  } catch (const std::bad_alloc&) {
    *out = PreparedPicture{};
    return E_OUTOFMEMORY;
  }
}

}  // namespace

HRESULT CreatePreparedTexture(IDirect3DDevice9* device, const PreparedPicture& picture,
                              DWORD usage, D3DPOOL pool, D3DXIMAGE_INFO* info,
                              IDirect3DTexture9** texture) {
  if (texture) *texture = nullptr;
  if (!device || !texture) return D3DERR_INVALIDCALL;
  if (picture.levels.empty() && picture.source.data) {
    // Prepared without its levels: the texture of its content, else the levels now.
    SharedShape shape;
    d3d9::GlDevice* gl = pool == D3DPOOL_MANAGED && usage == 0 ? d3d9::AsGlDevice(device) : nullptr;
    if (gl && KnownShape(picture.content, &shape)) {
      if (IDirect3DTexture9* found = gl->FindSharedTexture(picture.content, shape.width, shape.height,
                                                           shape.levels, shape.format)) {
        if (info) *info = shape.info;
        *texture = found;
        return S_OK;
      }
    }
    const PreparedPicture::Source& s = picture.source;
    PreparedPicture full;
    const HRESULT hr = PrepareLevels(s.data, s.size, s.width, s.height, s.mipLevels, s.format, s.filter,
                                     s.colorKey, false, &full);
    if (FAILED(hr)) return hr;
    return CreatePreparedTexture(device, full, usage, pool, info, texture);
  }
  if (picture.levels.empty()) return D3DERR_INVALIDCALL;
  const ImageLevel& top = picture.levels[0];
  const UINT levelCount = static_cast<UINT>(picture.levels.size());
  // Managed textures that are only read are shared between the devices of the process.
  d3d9::GlDevice* shares = pool == D3DPOOL_MANAGED && usage == 0 && !picture.content.empty()
                               ? d3d9::AsGlDevice(device)
                               : nullptr;
  if (shares) {
    if (IDirect3DTexture9* found = shares->FindSharedTexture(picture.content, top.width, top.height,
                                                             levelCount, picture.format)) {
      if (info) *info = picture.info;
      *texture = found;
      return S_OK;
    }
  }
  IDirect3DTexture9* tex = nullptr;
  HRESULT hr = device->CreateTexture(top.width, top.height, levelCount, usage, picture.format, pool,
                                     &tex, nullptr);
  if (FAILED(hr) || !tex) return FAILED(hr) ? hr : D3DERR_INVALIDCALL;
  // A device may make fewer levels (a render target has one); each is the same.
  const UINT made = tex->GetLevelCount();
  hr = made >= 1 && made <= picture.levels.size() ? S_OK : D3DERR_INVALIDCALL;
  d3d9::GlTexture* gl = d3d9::AsGlTexture(tex);
  for (UINT i = 0; SUCCEEDED(hr) && i < made; ++i) {
    const ImageLevel& level = picture.levels[i];
    if (gl && !gl->format().compressed && gl->width(i) == level.width &&
        gl->height(i) == level.height) {
      // Straight from the picture's rows, without a locked copy of the level.
      hr = gl->WriteLevel(i, level.Row(0), level.pitch);
      continue;
    }
    LockedLevel lock(tex, i, 0);
    const PixelRect& dst = lock.rect();
    if (!lock.ok() || !dst.bits || dst.width != level.width || dst.height != level.height ||
        dst.format != ToPixel(picture.format)) {
      hr = D3DERR_INVALIDCALL;
      break;
    }
    for (UINT y = 0; y < level.height; ++y)
      std::memcpy(dst.bits + size_t{y} * dst.pitch, level.Row(y), level.pitch);
  }
  if (FAILED(hr)) {
    tex->Release();
    return hr;
  }
  if (shares && shares->ShareTexture(tex, picture.content))
    RememberShape(picture.content, {picture.format, top.width, top.height, levelCount, picture.info});
  if (info) *info = picture.info;
  *texture = tex;
  return S_OK;
}

}  // namespace sw::d3dx

HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, LPCVOID data, UINT size,
                                            UINT width, UINT height, UINT mipLevels, DWORD usage,
                                            D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                            DWORD /*mipFilter*/, D3DCOLOR colorKey,
                                            D3DXIMAGE_INFO* info, PALETTEENTRY* /*palette*/,
                                            IDirect3DTexture9** texture) {
  if (texture) *texture = nullptr;
  if (!device || !texture || !data || !size) return D3DERR_INVALIDCALL;
  sw::d3dx::PreparedPicture picture;
  const HRESULT hr = sw::d3dx::PreparePicture(data, size, width, height, mipLevels, format, filter,
                                              colorKey, &picture);
  if (FAILED(hr)) return hr;
  return sw::d3dx::CreatePreparedTexture(device, picture, usage, pool, info, texture);
}

HRESULT D3DXCreateTextureFromFileExW(IDirect3DDevice9* device, LPCWSTR path, UINT width,
                                     UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                     D3DPOOL pool, DWORD filter, DWORD mipFilter,
                                     D3DCOLOR colorKey, D3DXIMAGE_INFO* info,
                                     PALETTEENTRY* palette, IDirect3DTexture9** texture) {
  if (texture) *texture = nullptr;
  if (!device || !path || !texture) return D3DERR_INVALIDCALL;
  std::vector<char> bytes;
  switch (ReadRegularFile(path, kMaxFileBytes, &bytes)) {
    case RegularFileRead::kRead: break;
    case RegularFileRead::kNotFound: return kFileNotFound;
    case RegularFileRead::kTooLarge: return D3DXERR_INVALIDDATA;
  }
  if (bytes.empty()) return D3DXERR_INVALIDDATA;
  return D3DXCreateTextureFromFileInMemoryEx(device, bytes.data(), static_cast<UINT>(bytes.size()),
                                             width, height, mipLevels, usage, format, pool, filter,
                                             mipFilter, colorKey, info, palette, texture);
}

HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT mipLevels,
                          DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture) {
  if (texture) *texture = nullptr;
  if (!device || !texture) return D3DERR_INVALIDCALL;
  auto side = [](UINT v) { return v == 0 || v == D3DX_DEFAULT || v == D3DX_DEFAULT_NONPOW2 ? 256u : v; };
  UINT levels = mipLevels == D3DX_DEFAULT ? 0 : mipLevels;
  IDirect3DTexture9* tex = nullptr;
  HRESULT hr = device->CreateTexture(side(width), side(height), levels, usage,
                                     TextureFormat(format, PixelFormat::A8R8G8B8), pool, &tex, nullptr);
  if (FAILED(hr) || !tex) return FAILED(hr) ? hr : D3DERR_INVALIDCALL;
  *texture = tex;
  return S_OK;
}

HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface9* dst, const PALETTEENTRY* /*dstPalette*/,
                                   const RECT* dstRect, IDirect3DSurface9* src,
                                   const PALETTEENTRY* /*srcPalette*/, const RECT* srcRect,
                                   DWORD filter, D3DCOLOR colorKey) {
  if (!dst || !src) return D3DERR_INVALIDCALL;
  try {
    const bool scale = ScalesToFill(filter);
    // Places the source's pixels into the destination's rect with placeInto(rect): into the
    // destination itself, or through a system copy of it when it cannot be locked.
    auto placeWith = [&](auto placeInto) {
      auto place = [&, placeInto](IDirect3DSurface9* target) {
        LockedLevel out(target, 0);
        if (!out.ok() || !out.rect().bits) return false;
        PixelRect d = out.rect();
        return NarrowToRect(dstRect, &d) && placeInto(d);
      };
      return place(dst) || PlaceThroughSystemCopy(dst, place) ? S_OK : D3DERR_INVALIDCALL;
    };
    // From another surface that can be locked, the pixels go across a band of rows at a
    // time, without a copy of the source in memory.
    D3DSURFACE_DESC sd{};
    if (src != dst && colorKey == 0 && SUCCEEDED(src->GetDesc(&sd)) &&
        sw::image::CanConvert(ToPixel(sd.Format))) {
      const PixelFormat format = ToPixel(sd.Format);
      const RECT area = srcRect ? *srcRect : RECT{0, 0, LONG(sd.Width), LONG(sd.Height)};
      if (!LiesInside(area, sd.Width, sd.Height)) return D3DERR_INVALIDCALL;
      if (SurfaceRows(src, format, area).Readable())
        return placeWith([&](const PixelRect& d) { return PlaceRows(src, format, area, d, scale); });
    }
    // Otherwise the source is read first: source and destination may be the same surface.
    Image copy;
    if (!ReadSurface(src, srcRect, &copy)) return D3DERR_INVALIDCALL;
    if (colorKey != 0) ApplyColorKey(copy, colorKey);
    const PixelRect from = sw::image::RectOf(copy.format, copy.levels[0]);
    return placeWith([&](const PixelRect& d) { return PlaceRect(from, d, scale); });
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT D3DXComputeNormalMap(IDirect3DTexture9* dst, IDirect3DTexture9* src,
                             const PALETTEENTRY* /*palette*/, DWORD /*flags*/, DWORD channel,
                             float amplitude) {
  if (!dst || !src) return D3DERR_INVALIDCALL;
  int which = channel == D3DX_CHANNEL_RED     ? 0
              : channel == D3DX_CHANNEL_GREEN ? 1
              : channel == D3DX_CHANNEL_BLUE  ? 2
              : channel == D3DX_CHANNEL_ALPHA ? 3
                                              : 4;
  try {
    ImageLevel heights;
    if (!ReadLevel(src, 0, &heights)) return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC sd{};
    src->GetLevelDesc(0, &sd);
    PixelRect hr = sw::image::RectOf(ToPixel(sd.Format), heights);
    std::vector<Rgba> normals =
        sw::image::ComputeNormals(sw::image::ReadPixels(hr), hr.width, hr.height, which, amplitude);
    for (DWORD i = 0; i < dst->GetLevelCount(); ++i) {
      LockedLevel out(dst, i, 0);
      if (!out.ok() || !out.rect().bits || !sw::image::CanConvert(out.rect().format))
        return D3DERR_INVALIDCALL;
      const PixelRect& d = out.rect();
      sw::image::WritePixels(sw::image::Resample(normals, hr.width, hr.height, d.width, d.height), d);
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT D3DXSaveTextureToFileInMemory(ID3DXBuffer** buffer, D3DXIMAGE_FILEFORMAT fileFormat,
                                      IDirect3DBaseTexture9* texture,
                                      const PALETTEENTRY* /*palette*/) {
  if (buffer) *buffer = nullptr;
  if (!buffer || !texture || fileFormat != D3DXIFF_DDS) return D3DERR_INVALIDCALL;
  IDirect3DTexture9* tex = nullptr;
  if (FAILED(texture->QueryInterface(IDirect3DTexture9::iid, reinterpret_cast<void**>(&tex))) || !tex)
    return D3DERR_INVALIDCALL;
  ComPtr<IDirect3DTexture9> hold(tex);
  std::vector<BYTE> file;
  try {
    Image img;
    for (DWORD i = 0; i < tex->GetLevelCount(); ++i) {
      ImageLevel level;
      if (!ReadLevel(tex, i, &level)) return D3DERR_INVALIDCALL;
      img.levels.push_back(std::move(level));
    }
    D3DSURFACE_DESC d{};
    if (FAILED(tex->GetLevelDesc(0, &d))) return D3DERR_INVALIDCALL;
    img.format = ToPixel(d.Format);
    if (!sw::image::EncodeDds(img, &file)) return D3DERR_INVALIDCALL;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  ID3DXBuffer* out = nullptr;
  HRESULT hr = D3DXCreateBuffer(static_cast<DWORD>(file.size()), &out);
  if (FAILED(hr)) return hr;
  std::memcpy(out->GetBufferPointer(), file.data(), file.size());
  *buffer = out;
  return S_OK;
}
