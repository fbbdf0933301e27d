// D3DX texture functions: textures from picture files (PNG, JPEG, BMP, TGA, DDS), texture
// creation, surface copies with scaling and format conversion, normal maps, and saving
// a texture as DDS bytes.
#pragma once

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/texture_content.h"
#include "platform/d3dx9/d3dx9buffer.h"
#include <vector>

#include "platform/d3dx9/image_record.h"

constexpr UINT D3DX_DEFAULT = 0xFFFFFFFFu;
constexpr UINT D3DX_DEFAULT_NONPOW2 = 0xFFFFFFFEu;
constexpr UINT D3DX_FROM_FILE = 0xFFFFFFFDu;

// Filters: the low byte picks the kind; D3DX_DEFAULT means triangle filtering.
constexpr DWORD D3DX_FILTER_NONE = 1;
constexpr DWORD D3DX_FILTER_POINT = 2;
constexpr DWORD D3DX_FILTER_LINEAR = 3;
constexpr DWORD D3DX_FILTER_TRIANGLE = 4;
constexpr DWORD D3DX_FILTER_BOX = 5;
constexpr DWORD D3DX_FILTER_MIRROR_U = 0x10000;
constexpr DWORD D3DX_FILTER_MIRROR_V = 0x20000;
constexpr DWORD D3DX_FILTER_MIRROR_W = 0x40000;
constexpr DWORD D3DX_FILTER_MIRROR = 0x70000;
constexpr DWORD D3DX_FILTER_DITHER = 0x80000;

constexpr DWORD D3DX_CHANNEL_RED = 1;
constexpr DWORD D3DX_CHANNEL_BLUE = 2;
constexpr DWORD D3DX_CHANNEL_GREEN = 4;
constexpr DWORD D3DX_CHANNEL_ALPHA = 8;
constexpr DWORD D3DX_CHANNEL_LUMINANCE = 16;

struct PALETTEENTRY {
  BYTE peRed, peGreen, peBlue, peFlags;
};

struct D3DXIMAGE_INFO {
  UINT Width;   // of the picture in the file
  UINT Height;
  UINT Depth;
  UINT MipLevels;  // levels stored in the file
  D3DFORMAT Format;  // format stored in the file (D3DFMT_DXT1 for a DXT1 DDS)
  D3DRESOURCETYPE ResourceType;
  D3DXIMAGE_FILEFORMAT ImageFileFormat;
};

// Reads the picture's description without creating anything. D3DXERR_INVALIDDATA for
// data that is not a picture we read.
HRESULT D3DXGetImageInfoFromFileInMemory(LPCVOID data, UINT size, D3DXIMAGE_INFO* info);

// Creates a texture of width x height (0 or D3DX_DEFAULT: the picture's size rounded up
// to a power of two; D3DX_DEFAULT_NONPOW2 / D3DX_FROM_FILE: the picture's size) with
// mipLevels levels (0 or D3DX_DEFAULT: the full chain; D3DX_FROM_FILE: the file's count)
// in `format` (D3DFMT_UNKNOWN: the picture's own; block-compressed files and requests
// give A8R8G8B8, R8G8B8 gives X8R8G8B8). `filter` D3DX_FILTER_NONE places the picture
// unscaled at the top-left with the rest zero; any other filter scales it to fill the
// texture. Levels a DDS file carries at the right size are copied; the others are
// reduced from the level above. A non-zero colorKey turns pixels of exactly that
// A8R8G8B8 colour into transparent black. `info` receives the picture's description on
// success only. Damaged data: D3DXERR_INVALIDDATA and *texture NULL.
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, LPCVOID data, UINT size,
                                            UINT width, UINT height, UINT mipLevels, DWORD usage,
                                            D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                            DWORD mipFilter, D3DCOLOR colorKey,
                                            D3DXIMAGE_INFO* info, PALETTEENTRY* palette,
                                            IDirect3DTexture9** texture);
namespace sw::d3dx {

// A picture file decoded and converted into the levels of the texture that
// D3DXCreateTextureFromFileInMemoryEx would make of it, held in memory: the work that
// needs no device, so it may run on any thread.
struct PreparedPicture {
  D3DFORMAT format = D3DFMT_UNKNOWN;  // of the texture
  std::vector<sw::image::ImageLevel> levels;  // level 0 first, in format
  D3DXIMAGE_INFO info{};  // the picture's description
  // The source bytes and the arguments that made these levels: a managed texture made of
  // them shares its pixels with every other one of the same content in the process.
  sw::d3d9::TextureContentKey content;
  // Levels are left out (empty) when a texture of this content already exists; these are
  // then the arguments that prepare them after all, should that texture be gone when the
  // texture is made (the bytes must still be there).
  struct Source {
    LPCVOID data = nullptr;
    UINT size = 0, width = 0, height = 0, mipLevels = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    DWORD filter = 0;
    D3DCOLOR colorKey = 0;
  } source;
};
// The first half of D3DXCreateTextureFromFileInMemoryEx (same arguments and failures);
// thread-safe.
HRESULT PreparePicture(LPCVOID data, UINT size, UINT width, UINT height, UINT mipLevels,
                       D3DFORMAT format, DWORD filter, D3DCOLOR colorKey, PreparedPicture* out);
// The second half, on the device's thread: the texture made and its levels filled.
HRESULT CreatePreparedTexture(IDirect3DDevice9* device, const PreparedPicture& picture,
                              DWORD usage, D3DPOOL pool, D3DXIMAGE_INFO* info,
                              IDirect3DTexture9** texture);

}  // namespace sw::d3dx

// The same from a file; a missing or unreadable file fails with
// HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) (0x80070002).
HRESULT D3DXCreateTextureFromFileExW(IDirect3DDevice9* device, LPCWSTR path, UINT width,
                                     UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                     D3DPOOL pool, DWORD filter, DWORD mipFilter,
                                     D3DCOLOR colorKey, D3DXIMAGE_INFO* info,
                                     PALETTEENTRY* palette, IDirect3DTexture9** texture);

// A texture through the device with D3DX's defaults: 0 or D3DX_DEFAULT sizes give 256,
// mipLevels 0 or D3DX_DEFAULT the full chain, D3DFMT_UNKNOWN gives A8R8G8B8 and
// R8G8B8 gives X8R8G8B8.
HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT mipLevels,
                          DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture);

// Copies srcRect of src (NULL: whole) into dstRect of dst (NULL: whole), converting the
// format (see image_convert.h for the unsigned <-> signed rule) and, unless the filter
// is D3DX_FILTER_NONE, scaling to fill; with D3DX_FILTER_NONE the overlap is copied
// unscaled. Palettes are not used.
HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface9* dst, const PALETTEENTRY* dstPalette,
                                   const RECT* dstRect, IDirect3DSurface9* src,
                                   const PALETTEENTRY* srcPalette, const RECT* srcRect,
                                   DWORD filter, D3DCOLOR colorKey);

// Writes a normal map of src's level 0 heights (the channel named) into every level of
// dst: normal = normalize(-dh/dx * amplitude, -dh/dy * amplitude, 1) from the
// neighbouring texels, wrapping at the edges, stored as (n + 1) / 2 with alpha 1 (a
// signed destination stores n itself). Flags are not used.
HRESULT D3DXComputeNormalMap(IDirect3DTexture9* dst, IDirect3DTexture9* src,
                             const PALETTEENTRY* palette, DWORD flags, DWORD channel,
                             float amplitude);

// Saves every level of the texture as a DDS file in a new buffer. Other file formats
// fail with D3DERR_INVALIDCALL; *buffer is NULL on failure.
HRESULT D3DXSaveTextureToFileInMemory(ID3DXBuffer** buffer, D3DXIMAGE_FILEFORMAT fileFormat,
                                      IDirect3DBaseTexture9* texture,
                                      const PALETTEENTRY* palette);
