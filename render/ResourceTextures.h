// Textures from resource bytes: the program's own "DDS" resources, a resource module's
// "DDS" resources and blocks of memory, all decoded by D3DX on CurrentDevice into the
// managed pool; a managed copy of a texture; a texture saved as DDS file bytes.
//
// Results: the D3DX error when D3DX fails, E_FAIL when the resource is missing or no
// texture came out, S_OK otherwise. A missing resource leaves *texture as it was.
#pragma once

#include "platform/d3d9/d3d9.h"
#include "platform/d3dx9/d3dx9tex.h"
#include "platform/win32/wintypes.h"

// Resource id of type "DDS" in the program itself. Without mip levels the picture is
// placed unscaled at the top-left of a power-of-two texture of one level; with them the
// texture gets a full chain.
HRESULT LoadResourceTexture(IDirect3DTexture9** texture, int resourceId, bool withMipLevels);
// Resource id of type "DDS" in module (null: the program), scaled to fill a power-of-two
// texture of one level; info receives the picture's own size.
HRESULT LoadModuleResourceTexture(HMODULE module, int resourceId, IDirect3DTexture9** texture,
                                  D3DXIMAGE_INFO* info);
// A picture file held in memory, as LoadModuleResourceTexture decodes it.
HRESULT LoadTextureFromMemory(D3DXIMAGE_INFO* info, UINT size, const void* bytes,
                              IDirect3DTexture9** texture);
// LoadTextureFromMemory in two halves: the picture decoded and converted (on any
// thread), then its texture made on CurrentDevice.
HRESULT PrepareTextureFromMemory(UINT size, const void* bytes, sw::d3dx::PreparedPicture* picture);
HRESULT LoadPreparedTexture(D3DXIMAGE_INFO* info, const sw::d3dx::PreparedPicture& picture,
                            IDirect3DTexture9** texture);
// A managed width x height texture with a full chain in format whose level 0 receives
// source's level 0, scaled to fit. Nothing happens for a null source.
HRESULT CopyTexture(UINT width, UINT height, IDirect3DTexture9* source, D3DFORMAT format,
                    IDirect3DTexture9** texture);
// Every level of texture as DDS file bytes in a new buffer.
HRESULT SaveTextureToMemory(IDirect3DTexture9* texture, ID3DXBuffer** buffer);

// The bytes of resource id of type "DDS" in module (null: the program), or false.
bool LockDdsResource(HMODULE module, int resourceId, const void** bytes, DWORD* size);
