/*
 * Turns bytes from a module resource, or from memory, into managed textures through D3DX. It also
 * scales level 0 of one texture into a new texture, and writes a texture out as DDS in memory.
 * LockDdsResource is the shared first step of the resource loaders. Outcome turns a success that
 * left no texture into E_FAIL.
 */
#include "render/ResourceTextures.h"

#include "platform/win32/module.h"
#include "platform/win32/resource.h"
#include "render/CurrentDevice.h"

bool LockDdsResource(HMODULE module, int resourceId, const void** bytes, DWORD* size) {
  // Resources are looked up under the custom type DDS. The id goes through MAKEINTRESOURCEW, so
  // only its low 16 bits count.
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(static_cast<WORD>(resourceId)), u"DDS");
  if (!found) return false;
  const DWORD n = SizeofResource(module, found);
  HGLOBAL loaded = LoadResource(module, found);
  if (!loaded) return false;
  // The locked bytes belong to the module's loaded image, so nothing here is freed.
  const void* data = LockResource(loaded);
  if (!data) return false;
  *bytes = data;
  *size = n;
  return true;
}

namespace {

HRESULT Outcome(HRESULT hr, IDirect3DTexture9* texture) {
  if (FAILED(hr)) return hr;
  return texture ? S_OK : E_FAIL;
}

}  // namespace

HRESULT LoadResourceTexture(IDirect3DTexture9** texture, int resourceId, bool withMipLevels) {
  if (!texture) return E_POINTER;
  const void* bytes = nullptr;
  DWORD size = 0;
  // A null module searches the file that created the process.
  if (!LockDdsResource(nullptr, resourceId, &bytes, &size)) return E_FAIL;
  // The size is taken from the file, and the top level is loaded unfiltered. With mip levels, D3DX
  // picks the level count and the mip filter; without them, the texture has one level and no mip
  // filtering.
  const HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(
      CurrentDevice, bytes, size, D3DX_DEFAULT, D3DX_DEFAULT, withMipLevels ? D3DX_DEFAULT : 1, 0,
      D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
      withMipLevels ? D3DX_DEFAULT : D3DX_FILTER_NONE, 0, nullptr, nullptr, texture);
  return Outcome(hr, *texture);
}

HRESULT LoadTextureFromMemory(D3DXIMAGE_INFO* info, UINT size, const void* bytes,
                              IDirect3DTexture9** texture) {
  if (!texture) return E_POINTER;
  if (!bytes || size == 0) return E_FAIL;
  if (!CurrentDevice) return D3DERR_INVALIDCALL;  // nothing to make it on: not decoded
  sw::d3dx::PreparedPicture picture;
  const HRESULT hr = PrepareTextureFromMemory(size, bytes, &picture);
  if (FAILED(hr)) return hr;
  return LoadPreparedTexture(info, picture, texture);
}

HRESULT PrepareTextureFromMemory(UINT size, const void* bytes, sw::d3dx::PreparedPicture* picture) {
  if (!bytes || size == 0) return E_FAIL;
  // The picture is prepared at the file's own size and format, with one level and the triangle
  // filter; LoadPreparedTexture then makes the managed texture from it.
  return sw::d3dx::PreparePicture(bytes, size, D3DX_DEFAULT, D3DX_DEFAULT, 1, D3DFMT_UNKNOWN,
                                  D3DX_FILTER_TRIANGLE, 0, picture);
}

HRESULT LoadPreparedTexture(D3DXIMAGE_INFO* info, const sw::d3dx::PreparedPicture& picture,
                            IDirect3DTexture9** texture) {
  if (!texture) return E_POINTER;
  const HRESULT hr = sw::d3dx::CreatePreparedTexture(CurrentDevice, picture, 0, D3DPOOL_MANAGED, info, texture);
  return Outcome(hr, *texture);
}

HRESULT LoadModuleResourceTexture(HMODULE module, int resourceId, IDirect3DTexture9** texture,
                                  D3DXIMAGE_INFO* info) {
  if (!texture) return E_POINTER;
  const void* bytes = nullptr;
  DWORD size = 0;
  if (!LockDdsResource(module, resourceId, &bytes, &size)) return E_FAIL;
  return LoadTextureFromMemory(info, size, bytes, texture);
}

HRESULT CopyTexture(UINT width, UINT height, IDirect3DTexture9* source, D3DFORMAT format,
                    IDirect3DTexture9** texture) {
  if (!texture) return E_POINTER;
  if (!source) return E_FAIL;
  // Passing 0 levels asks D3DX for a full mip chain, but only level 0 is loaded here, from level 0
  // of source with the triangle filter.
  HRESULT hr = D3DXCreateTexture(CurrentDevice, width, height, 0, 0, format, D3DPOOL_MANAGED, texture);
  if (FAILED(hr)) return hr;
  if (!*texture) return E_FAIL;
  IDirect3DSurface9* from = nullptr;
  IDirect3DSurface9* to = nullptr;
  source->GetSurfaceLevel(0, &from);
  (*texture)->GetSurfaceLevel(0, &to);
  // A missing surface on either side gives E_FAIL, and the new texture stays in *texture either
  // way.
  hr = (from && to) ? D3DXLoadSurfaceFromSurface(to, nullptr, nullptr, from, nullptr, nullptr,
                                                 D3DX_FILTER_TRIANGLE, 0)
                    : E_FAIL;
  if (from) from->Release();
  if (to) to->Release();
  return hr;
}

HRESULT SaveTextureToMemory(IDirect3DTexture9* texture, ID3DXBuffer** buffer) {
  return D3DXSaveTextureToFileInMemory(buffer, D3DXIFF_DDS, texture, nullptr);
}
