/*
 * Makes Direct3D textures and meshes from document records and program resources, keyed caches
 * deciding when a call reuses an earlier result. A record with a name is a picture file, either
 * its embedded bytes, made anew on each call, or the file on disk, cached by path. A record
 * without a name is a resource of a module loaded through GetModule; when that module cannot be
 * loaded, the record's own bytes are used, cached by module name and id. When prefetches are set,
 * picture bytes already prepared on worker threads are taken from them, and only the device step
 * runs here.
 */
#include "document/TextureCache.h"

#include "document/PicturePrefetch.h"
#include "platform/win32/module.h"
#include "render/CurrentDevice.h"
#include "render/ResourceMeshes.h"
#include "render/ResourceTextures.h"

TextureCache* CurrentTextureCache = nullptr;

namespace {

// D3DX arguments of every picture made from a file or from memory.
HRESULT CreateFromFile(const std::u16string& path, D3DXIMAGE_INFO* info, IDirect3DTexture9** texture) {
  // Width and height come from the file, with a single mip level, no colour key and the managed
  // pool.
  return D3DXCreateTextureFromFileExW(CurrentDevice, path.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0,
                                      D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_TRIANGLE,
                                      D3DX_FILTER_NONE, 0, info, nullptr, texture);
}

}  // namespace

ComPtr<IDirect3DTexture9> TextureCache::GetById(int resourceId) {
  // operator[] adds an empty slot on first use, so a failed load leaves it null and the next call
  // tries again.
  ComPtr<IDirect3DTexture9>& slot = programTextures_[resourceId];
  if (!slot) {
    IDirect3DTexture9* made = nullptr;
    if (SUCCEEDED(LoadResourceTexture(&made, resourceId, true))) slot = ComPtr<IDirect3DTexture9>(made);
    else if (made) made->Release();
  }
  return slot;
}

TextureInfo TextureCache::LoadFromMemory(const void* data, std::uint32_t size) {
  return LoadFromMemory(data, size, nullptr);
}

TextureInfo TextureCache::LoadFromMemory(const void* data, std::uint32_t size, PicturePrefetch* prefetch) {
  TextureInfo result;
  D3DXIMAGE_INFO info{};
  IDirect3DTexture9* made = nullptr;
  HRESULT hr = E_FAIL;
  sw::d3dx::PreparedPicture picture;
  // Take returns false for bytes the prefetch does not hold or has handed out, and those are
  // decoded here; a failed preparation keeps its error and makes no texture.
  if (prefetch && prefetch->Take(data, size, &hr, &picture)) {
    if (SUCCEEDED(hr)) hr = LoadPreparedTexture(&info, picture, &made);
  } else {
    hr = LoadTextureFromMemory(&info, size, data, &made);
  }
  if (SUCCEEDED(hr) && made) {
    result.texture = ComPtr<IDirect3DTexture9>(made);
    result.width = info.Width;
    result.height = info.Height;
    result.aspect = PictureAspect(info.Width, info.Height);
  } else if (made) {
    made->Release();
  }
  return result;
}

TextureInfo TextureCache::LoadFromFile(const DocResource& record) {
  // A failed load stores an entry with no texture, which fails the test above next time, so the
  // file is tried again.
  TextureInfo& entry = fileTextures_[record.name];
  if (entry.texture) return entry;
  D3DXIMAGE_INFO info{};
  IDirect3DTexture9* made = nullptr;
  if (FAILED(CreateFromFile(record.name, &info, &made)) || !made) {
    if (made) made->Release();
    made = nullptr;
    info = D3DXIMAGE_INFO{};
  }
  entry.Assign(info, made);
  if (made) made->Release();
  return entry;
}

TextureInfo TextureCache::ResolveImageLink(const DocResource& record) {
  if (!record.name.empty()) {
    if (record.HasData()) return LoadFromMemory(record.data.data(), record.size(), prefetch_);
    return LoadFromFile(record);
  }

  HMODULE module = nullptr;
  // An empty module name also succeeds, with a null handle.
  if (GetModule(record.module, &module)) {
    TextureInfo& entry = moduleTextures_[{reinterpret_cast<std::uintptr_t>(module), record.resourceId}];
    if (entry.texture) return entry;
    D3DXIMAGE_INFO info{};
    IDirect3DTexture9* made = nullptr;
    // When the module resource fails, the record's own bytes are tried; if both fail, the entry
    // gets zeroed sizes.
    if (FAILED(LoadModuleTexture(module, static_cast<WORD>(record.resourceId), &made, &info))) {
      SafeRelease(made);
      info = D3DXIMAGE_INFO{};
      if (FAILED(LoadTextureFromMemory(&info, record.size(), record.data.data(), &made))) {
        SafeRelease(made);
        info = D3DXIMAGE_INFO{};
      }
    }
    entry.Assign(info, made);
    SafeRelease(made);
    return entry;
  }

  // The module could not be loaded, so the key is its name and the resource id.
  TextureInfo& entry = GetEntryByName({record.module, static_cast<int>(record.resourceId)});
  if (entry.texture) return entry;
  D3DXIMAGE_INFO info{};
  info.Width = kMissingModuleWidth;
  info.Height = kMissingModuleHeight;
  IDirect3DTexture9* made = nullptr;
  if (FAILED(LoadTextureFromMemory(&info, record.size(), record.data.data(), &made))) {
    SafeRelease(made);
    // The failed call may have written info, so the 800 x 600 fallback size is restored.
    info.Width = kMissingModuleWidth;
    info.Height = kMissingModuleHeight;
  }
  entry.Assign(info, made);
  SafeRelease(made);
  return entry;
}

HRESULT TextureCache::LoadModuleTexture(HMODULE module, int resourceId, IDirect3DTexture9** texture,
                                        D3DXIMAGE_INFO* info) {
  const void* bytes = nullptr;
  DWORD size = 0;
  HRESULT hr = E_FAIL;
  sw::d3dx::PreparedPicture picture;
  // Take is asked only when a module prefetch is set and the resource bytes could be locked, and
  // it matches on that pointer and size; otherwise the module resource is loaded directly.
  if (modulePrefetch_ && LockDdsResource(module, resourceId, &bytes, &size) &&
      modulePrefetch_->Take(bytes, size, &hr, &picture))
    return SUCCEEDED(hr) ? LoadPreparedTexture(info, picture, texture) : hr;
  return LoadModuleResourceTexture(module, resourceId, texture, info);
}

MeshEntry TextureCache::GetMesh(const DocResource& record, std::uint32_t vertexSize) {
  std::vector<MeshEntry>& list = meshLists_[static_cast<int>(record.resourceId)];
  // Only module meshes are pushed, so a list holding one entry is a cache hit; file and memory
  // meshes are made on every call.
  if (list.size() == 1) return list.front();

  MeshEntry entry;
  HMODULE module = nullptr;
  if (GetModule(record.module, &module)) {
    LoadResourceMesh(module, static_cast<WORD>(record.resourceId), vertexSize, entry);
    list.push_back(entry);
  } else if (record.size() == 0) {
    // Without a module, a record with no data names a mesh file.
    LoadMeshFromFile(record.name, vertexSize, entry);
  } else {
    LoadMeshFromMemory(record.data.data(), record.size(), vertexSize, entry);
  }
  return entry;
}

bool TextureCache::GetModule(const std::u16string& name, HMODULE* module) {
  if (auto found = modules_.find(name); found != modules_.end()) {
    *module = found->second;
    return true;
  }
  HMODULE handle = nullptr;
  if (!name.empty()) {
    handle = LoadLibraryReportingMissing(name.c_str());
    // The failure returns before emplace, so a missing module is looked up again on every call.
    if (!handle) return false;
  }
  modules_.emplace(name, handle);
  *module = handle;
  return true;
}

TextureInfo& TextureCache::GetEntryByName(const ImageKey& key) { return namedTextures_[key]; }

const TextureInfo* TextureCache::FindModuleTexture(HMODULE module, std::uint32_t resourceId) const {
  // find adds no entry, unlike the other lookups here.
  auto found = moduleTextures_.find({reinterpret_cast<std::uintptr_t>(module), resourceId});
  return found == moduleTextures_.end() ? nullptr : &found->second;
}
