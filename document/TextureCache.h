// Turns embedded-file records into textures and meshes on CurrentDevice and keeps what it
// made, so that each picture or mesh is made once; keeps the resource modules it loaded.
// Each document resource manager owns one.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "document/DocResource.h"
#include "document/ImageKey.h"
#include "platform/d3d9/d3d9.h"
#include "platform/win32/com.h"
#include "render/MeshEntry.h"
#include "render/TextureInfo.h"

class PicturePrefetch;

class TextureCache {
 public:
  // Size given to a picture whose module cannot be loaded.
  static constexpr std::uint32_t kMissingModuleWidth = 800;
  static constexpr std::uint32_t kMissingModuleHeight = 600;

  TextureCache() = default;
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // A picture of the program's own "DDS" resources (with a mip chain); one more reference
  // per call, null when it cannot be made (tried again next time).
  ComPtr<IDirect3DTexture9> GetById(int resourceId);
  // The texture of a record: a named record is a file (its data, else the file itself); an
  // unnamed one is resource resourceId of its module (empty: the program).
  TextureInfo ResolveImageLink(const DocResource& record);
  // The picture file named by the record's name; cached by path.
  TextureInfo LoadFromFile(const DocResource& record);
  // A picture file held in memory; not cached. A failure gives (none, 0, 0, 1.0).
  static TextureInfo LoadFromMemory(const void* data, std::uint32_t size);
  // While set, pictures held in memory that the prefetch has prepared are taken from it
  // (the same textures, made sooner); null: none.
  void UsePrefetch(PicturePrefetch* prefetch) { prefetch_ = prefetch; }
  // The same for the pictures of modules (ResolveImageLink of a record without a name).
  void UseModulePrefetch(PicturePrefetch* prefetch) { modulePrefetch_ = prefetch; }
  PicturePrefetch* ModulePrefetch() const { return modulePrefetch_; }
  // The mesh of a record, cached by resource id when it comes from a module.
  MeshEntry GetMesh(const DocResource& record, std::uint32_t vertexSize);
  // The loaded module of that name (empty: the program, a null handle). A module that
  // cannot be loaded is not remembered.
  bool GetModule(const std::u16string& name, HMODULE* module);
  // The entry of a picture whose module could not be loaded, made empty when new.
  TextureInfo& GetEntryByName(const ImageKey& key);

  // Read access for tests and diagnostics.
  std::size_t ModuleTextureCount() const { return moduleTextures_.size(); }
  std::size_t NamedTextureCount() const { return namedTextures_.size(); }
  bool HasModule(const std::u16string& name) const { return modules_.count(name) != 0; }
  const TextureInfo* FindModuleTexture(HMODULE module, std::uint32_t resourceId) const;

 private:
  static TextureInfo LoadFromMemory(const void* data, std::uint32_t size, PicturePrefetch* prefetch);
  // LoadModuleResourceTexture, the picture taken from the module prefetch when it has it.
  HRESULT LoadModuleTexture(HMODULE module, int resourceId, IDirect3DTexture9** texture, D3DXIMAGE_INFO* info);
  using ModuleSlot = std::pair<std::uintptr_t, std::uint32_t>;

  std::map<int, ComPtr<IDirect3DTexture9>> programTextures_;
  std::map<std::u16string, TextureInfo> fileTextures_;
  std::map<ModuleSlot, TextureInfo> moduleTextures_;
  std::map<ImageKey, TextureInfo> namedTextures_;
  std::map<int, std::vector<MeshEntry>> meshLists_;
  std::map<std::u16string, HMODULE> modules_;
  PicturePrefetch* prefetch_ = nullptr;
  PicturePrefetch* modulePrefetch_ = nullptr;
};

// The texture cache of the document resource manager constructed last.
extern TextureCache* CurrentTextureCache;
