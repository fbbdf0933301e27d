/*
 * Keeps a document's file bytes, keyed by FileKey (path and stamp), together with the textures,
 * meshes and effects made from them. Reading moves image records into allRecords and queues their
 * keys in unmade_; MakeTextures then turns each queued key into a TextureSet through the cache.
 * Saving copies records from allRecords into imageRecords or persistedFiles, and WriteRecord
 * writes those maps, borrowing bytes from allRecords for files read with the document. Lookups
 * create entries on demand and fall back to a resource inside a module path. Globals that still
 * point at this manager are cleared on destruction.
 */
#include "document/DS_DocResManager.h"

#include <algorithm>
#include <initializer_list>

#include "document/PicturePrefetch.h"

#include "document/DS_FileLink3.h"
#include "document/DS_IOF_Virtual.h"
#include "document/DocStreamValues.h"
#include "document/ModulePicture.h"
#include "platform/win32/module.h"
#include "platform/win32/resource.h"
#include "render/CurrentDevice.h"
#include "render/ResourceMeshes.h"
#include "render/ResourceTextures.h"
#include "document/RecordHeader.h"

// SaveHook does nothing while this is null; the destructor clears it only if it points at the
// manager being destroyed.
DS_DocResManager* CurrentResourceManager = nullptr;

namespace {

// Smallest map entries on the wire, for checking counts before reading them.
constexpr std::size_t kMinFileEntryBytes = 4 + 8 + 4;        // String, Int64, Int count
constexpr std::size_t kMinGuidEntryBytes = 4 + 4 + 1 + 4 + 4;  // Guid, String, Bool, Blob

// Installed by the constructor; forwards a file link's key to the current manager for saving.
void SaveHook(const FileKey& key) {
  if (CurrentResourceManager) CurrentResourceManager->RegisterFileForSave(key);
}

// An exact comparison of the extension with ".dll".
bool IsModulePath(const DS_FileLink3& link) { return link.GetExtension() == u".dll"; }

// The record that names resource (stamp's low 32 bits) of the module path.
DocResource ModuleRecord(const FileKey& key) {
  // The cast keeps the stamp's low 32 bits; a stamp of 0x100000005 names resource 5.
  return DocResource(static_cast<std::uint32_t>(key.stamp), key.path);
}

// Wire form of a key: String path, then Int64 stamp; WriteKey mirrors it.
FileKey ReadKey(DS_IOF_Virtual& stream) {
  FileKey key;
  stream.ReadString(key.path);
  stream.ReadInt64(key.stamp);
  return key;
}

void WriteKey(DS_IOF_Virtual& stream, const FileKey& key) {
  stream.WriteString(key.path);
  stream.WriteInt64(key.stamp);
}

// The count is read through ReadCount with the smallest entry size. Because emplace does not
// overwrite, a key that is already present keeps its first list and the repeat is dropped.
void ReadImageMap(DS_IOF_Virtual& stream, std::map<FileKey, ResourceList>& map) {
  const std::uint32_t n = stream.ReadCount(kMinFileEntryBytes);
  for (std::uint32_t i = 0; i < n; ++i) {
    FileKey key = ReadKey(stream);
    ResourceList records;
    ReadDocResourceList(stream, records);
    map.emplace(std::move(key), std::move(records));
  }
}

void WriteImageMap(DS_IOF_Virtual& stream, const std::map<FileKey, ResourceList>& map) {
  // The count is written as an Int, matching the count the read functions take back.
  stream.WriteInt(static_cast<std::int32_t>(map.size()));
  for (const auto& [key, records] : map) {
    WriteKey(stream, key);
    WriteDocResourceList(stream, records);
  }
}

void ReadFrameTimeMap(DS_IOF_Virtual& stream, std::map<FileKey, std::vector<float>>& map) {
  const std::uint32_t n = stream.ReadCount(kMinFileEntryBytes);
  for (std::uint32_t i = 0; i < n; ++i) {
    FileKey key = ReadKey(stream);
    std::vector<float> times;
    ReadFloatVector(stream, times);
    map.emplace(std::move(key), std::move(times));
  }
}

void WriteFrameTimeMap(DS_IOF_Virtual& stream, const std::map<FileKey, std::vector<float>>& map) {
  stream.WriteInt(static_cast<std::int32_t>(map.size()));
  for (const auto& [key, times] : map) {
    WriteKey(stream, key);
    WriteFloatVector(stream, times);
  }
}

// Entry wire form: Guid, name, isNew flag, blob. Keys that compare equal under GuidLess keep their
// first blob.
void ReadGuidBlobMap(DS_IOF_Virtual& stream, std::map<GuidKey, DocBlob, GuidLess>& map) {
  const std::uint32_t n = stream.ReadCount(kMinGuidEntryBytes);
  for (std::uint32_t i = 0; i < n; ++i) {
    GuidKey key;
    DocBlob blob;
    ReadGuid(stream, key.id);
    stream.ReadString(key.name);
    stream.ReadBool(key.isNew);
    stream.ReadBlob(blob);
    map.emplace(std::move(key), std::move(blob));
  }
}

void WriteGuidBlobMap(DS_IOF_Virtual& stream, const std::map<GuidKey, DocBlob, GuidLess>& map) {
  stream.WriteInt(static_cast<std::int32_t>(map.size()));
  for (const auto& [key, blob] : map) {
    WriteGuid(stream, key.id);
    stream.WriteString(key.name);
    stream.WriteBool(key.isNew);
    stream.WriteBlob(blob);
  }
}

}  // namespace

DS_DocResManager::DS_DocResManager() {
  CurrentTextureCache = &cache_;
  SetFileLinkSaveHook(&SaveHook);
}

// Only this manager's own registrations are undone, so a newer manager's pointers survive.
DS_DocResManager::~DS_DocResManager() {
  if (CurrentTextureCache == &cache_) CurrentTextureCache = nullptr;
  if (CurrentResourceManager == this) CurrentResourceManager = nullptr;
}

// One texture per record. Width, height and aspect are overwritten on every frame, so the set ends
// with the last frame's values; an empty list leaves the frames empty.
void DS_DocResManager::ResolveFrames(TextureSet& set, const ResourceList& records) {
  set.frames.resize(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    TextureInfo info = cache_.ResolveImageLink(records[i]);
    set.frames[i] = info.texture;
    set.width = static_cast<int>(info.width);
    set.height = static_cast<int>(info.height);
    set.aspect = info.aspect;
  }
}

// Decoding ahead is requested only when a device exists; textures are made right after reading.
bool DS_DocResManager::ReadFields(DS_IOF_Virtual& stream, std::int32_t version) {
  // Without a device no texture is made, and nothing is decoded.
  ReadFieldsOnly(stream, version, CurrentDevice != nullptr);
  MakeTextures();
  return true;
}

// The version decides how much is read: 1 stops after the image map and frame times, 2 adds the
// other files, and 3 or higher adds the GUID blobs.
bool DS_DocResManager::ReadFieldsOnly(DS_IOF_Virtual& stream, std::int32_t version, bool decodeAhead) {
  ReadImageMap(stream, maps_.imageRecords);
  ReadFrameTimeMap(stream, maps_.frameTimes);
  for (auto& [key, records] : maps_.imageRecords) {
    TextureSet& set = maps_.textureSets[key];
    // Moved, not copied: the files' bytes are held once (and stay where the decoding
    // ahead reads them).
    ResourceList& kept = maps_.allRecords[key];
    kept = std::move(records);
    // Only multi-frame images take durations; operator[] inserts an empty list when none was read.
    if (kept.size() > 1) set.durations = maps_.frameTimes[key];
    // unmade_ follows the map's key order, which is also the order handed to the prefetch.
    unmade_.push_back(key);
  }
  // Emptied because the records were moved out; RegisterImageForSave fills this map again.
  maps_.imageRecords.clear();
  if (decodeAhead) {
    // The pictures held in the document are decoded on worker threads while their
    // textures are made, in the order MakeTextures makes them.
    std::vector<PicturePrefetch::Picture> pictures;
    for (const FileKey& key : unmade_)
      for (const DocResource& record : maps_.allRecords[key])
        if (!record.name.empty() && record.HasData()) pictures.push_back({record.data.data(), record.size()});
    // The raw pointers stay valid because these byte vectors are not touched until MakeTextures
    // has finished with them.
    prefetch_ = std::make_unique<PicturePrefetch>(pictures, PicturePrefetch::WorkersFor(pictures.size()));
  }
  if (version == 1) return true;

  ReadImageMap(stream, maps_.persistedFiles);
  for (auto& [key, records] : maps_.persistedFiles) {
    // A picture's records stay where they are; the other files' bytes are held once, in
    // allRecords, and their records here keep the rest.
    const auto [at, added] = maps_.allRecords.try_emplace(key);
    if (!added) continue;
    at->second = std::move(records);
    records.clear();
    // Each record goes back into persistedFiles as a copy without bytes, while allRecords keeps
    // the bytes.
    for (DocResource& record : at->second) {
      std::vector<std::uint8_t> bytes;
      bytes.swap(record.data);
      records.push_back(record);
      record.data.swap(bytes);
    }
    // These are the keys whose bytes WriteRecord must borrow back from allRecords.
    maps_.persistedInAll.insert(key);
  }
  if (version == 2) return true;

  ReadGuidBlobMap(stream, maps_.guidBlobs);
  return true;
}

// The StopUsing guard detaches and frees the prefetch even if resolving throws. GUID blobs are
// then decoded into textures and dropped.
void DS_DocResManager::MakeTextures() {
  {
    cache_.UsePrefetch(prefetch_.get());
    struct StopUsing {
      DS_DocResManager& manager;
      ~StopUsing() {
        manager.cache_.UsePrefetch(nullptr);
        manager.prefetch_.reset();
      }
    } stopUsing{*this};
    for (const FileKey& key : unmade_) ResolveFrames(maps_.textureSets[key], maps_.allRecords[key]);
    unmade_.clear();
  }
  for (const auto& [key, blob] : maps_.guidBlobs)
    maps_.guidTextures[key] = TextureCache::LoadFromMemory(blob.data.data(), blob.size()).texture;
  maps_.guidBlobs.clear();
}

void DS_DocResManager::WriteRecord(DS_IOF_Virtual& stream) {
  WriteRecordHeader(stream, u"DS_DocResManager", kVersion);
  WriteImageMap(stream, maps_.imageRecords);
  WriteFrameTimeMap(stream, maps_.frameTimes);
  {
    // The files read with the document are written with the bytes allRecords holds for
    // them, lent for the time of writing.
    struct Lent {
      std::vector<std::pair<DocResource*, DocResource*>> pairs;
      ~Lent() {
        // The bytes are returned to allRecords after writing, even when a write throws.
        for (auto& [kept, all] : pairs) kept->data.swap(all->data);
      }
    } lent;
    // Records are paired by index; lending stops at the first pair whose name, resource id or
    // module differ.
    for (const FileKey& key : maps_.persistedInAll) {
      auto kept = maps_.persistedFiles.find(key);
      auto all = maps_.allRecords.find(key);
      if (kept == maps_.persistedFiles.end() || all == maps_.allRecords.end()) continue;
      for (std::size_t i = 0; i < kept->second.size() && i < all->second.size(); ++i) {
        DocResource& k = kept->second[i];
        DocResource& a = all->second[i];
        if (k.name != a.name || k.resourceId != a.resourceId || k.module != a.module) break;
        k.data.swap(a.data);
        lent.pairs.emplace_back(&k, &a);
      }
    }
    WriteImageMap(stream, maps_.persistedFiles);
  }
  // Only keys already present in guidBlobs are encoded again from their texture.
  for (const auto& entry : maps_.guidBlobs) StoreTextureBlob(entry.first);
  WriteGuidBlobMap(stream, maps_.guidBlobs);
}

// Empty paths are skipped. The records are copied with their bytes, and frame times are stored
// once the set has frames.
bool DS_DocResManager::RegisterImageForSave(const DS_ImageFileLink& link) {
  const FileKey& key = link.GetKey();
  if (key.path.empty()) return true;
  const TextureSet& set = maps_.textureSets[key];
  if (set.HasFrames()) maps_.frameTimes[key] = set.durations;
  maps_.imageRecords[key] = maps_.allRecords[key];
  return true;
}

// The copy holds its own bytes, so the key is removed from the set WriteRecord borrows for.
void DS_DocResManager::RegisterFileForSave(const FileKey& key) {
  maps_.persistedFiles[key] = maps_.allRecords[key];
  maps_.persistedInAll.erase(key);
}

// A missing key is inserted as a null texture and leaves its blob alone; a failed save keeps the
// old blob.
bool DS_DocResManager::StoreTextureBlob(const GuidKey& key) {
  const ComPtr<IDirect3DTexture9>& texture = maps_.guidTextures[key];
  if (!texture) return true;
  ID3DXBuffer* saved = nullptr;
  if (SUCCEEDED(SaveTextureToMemory(texture.Get(), &saved)) && saved) {
    const auto* bytes = static_cast<const std::uint8_t*>(saved->GetBufferPointer());
    maps_.guidBlobs[key].data.assign(bytes, bytes + saved->GetBufferSize());
  }
  SafeRelease(saved);
  return true;
}

// A non-module path with no records yields null, leaving an empty entry behind. Each key enters
// filesRead_ once, which lets ReleaseFileBytes free it later. The returned pointer is valid until
// that list changes.
const DocResource* DS_DocResManager::FindResource(const DS_FileLink3& link) {
  const FileKey& key = link.GetKey();
  ResourceList& records = maps_.allRecords[key];
  if (records.empty()) {
    if (!IsModulePath(link)) return nullptr;
    records.push_back(ModuleRecord(key));
    records.back().LoadFromModule();
  }
  if (std::find(filesRead_.begin(), filesRead_.end(), key) == filesRead_.end()) filesRead_.push_back(key);
  return &records.front();
}

void DS_DocResManager::LoadImageFromRecord(const FileKey& key, TextureSet& set) {
  DocResource record = ModuleRecord(key);
  maps_.allRecords[key].push_back(record);
  TextureInfo info = cache_.ResolveImageLink(record);
  set.frames.clear();
  set.frames.push_back(info.texture);
  set.width = static_cast<int>(info.width);
  set.height = static_cast<int>(info.height);
  set.aspect = info.aspect;
}

// A set that already has frames is returned as is. Module or empty paths load from the module
// record; any other path only gets an allRecords entry, and its set stays empty.
TextureSet& DS_DocResManager::GetImageTextures(const DS_FileLink3& link) {
  const FileKey& key = link.GetKey();
  TextureSet& set = maps_.textureSets[key];
  if (set.HasFrames()) return set;
  if (IsModulePath(link) || key.path.empty()) {
    LoadImageFromRecord(key, set);
  } else {
    maps_.allRecords.try_emplace(key);
  }
  return set;
}

// While this object lives, the cache takes module pictures from the prefetch; the destructor
// detaches it before the prefetch member is destroyed.
DS_DocResManager::PicturesAhead::PicturesAhead(TextureCache& cache, std::unique_ptr<PicturePrefetch> prefetch)
    : cache_(cache), prefetch_(std::move(prefetch)) {
  cache_.UseModulePrefetch(prefetch_.get());
}

DS_DocResManager::PicturesAhead::~PicturesAhead() { cache_.UseModulePrefetch(nullptr); }

// Returns null with no device, while a module prefetch is active, or when nothing qualifies. The
// caller keeps the result alive while it loads those links.
std::unique_ptr<DS_DocResManager::PicturesAhead> DS_DocResManager::PrepareAhead(
    std::initializer_list<const DS_FileLink3*> links) {
  if (!CurrentDevice || cache_.ModulePrefetch()) return nullptr;
  std::vector<PicturePrefetch::Picture> pictures;
  std::vector<FileKey> keys;
  for (const DS_FileLink3* link : links) {
    const FileKey& key = link->GetKey();
    // This matches GetImageTextures' choice of links loaded from a module record.
    if (!IsModulePath(*link) && !key.path.empty()) continue;
    if (auto set = maps_.textureSets.find(key); set != maps_.textureSets.end() && set->second.HasFrames())
      continue;
    if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
    // As LoadImageFromRecord resolves it: resource (stamp's low 32 bits) of the module.
    const DocResource record = ModuleRecord(key);
    HMODULE module = nullptr;
    const void* bytes = nullptr;
    DWORD size = 0;
    if (!cache_.GetModule(record.module, &module)) continue;
    if (cache_.FindModuleTexture(module, record.resourceId)) continue;
    if (!LockDdsResource(module, static_cast<WORD>(record.resourceId), &bytes, &size) || size == 0) continue;
    keys.push_back(key);
    pictures.push_back({bytes, size});
  }
  if (pictures.empty()) return nullptr;
  auto prefetch = std::make_unique<PicturePrefetch>(pictures, PicturePrefetch::WorkersFor(pictures.size()));
  return std::make_unique<PicturesAhead>(cache_, std::move(prefetch));
}

// The resource id is the stamp's low 16 bits. A lock or parse failure leaves the set empty, so a
// later call tries again.
TextureSet& DS_DocResManager::LoadDllImage(const DS_FileLink3& link) {
  const FileKey& key = link.GetKey();
  TextureSet& set = maps_.textureSets[key];
  if (set.HasFrames()) return set;
  // A module that cannot be loaded leaves a null handle: the program's own resources.
  HMODULE module = LoadLibraryReportingMissing(key.path.c_str());
  const void* bytes = nullptr;
  DWORD size = 0;
  if (!LockDdsResource(module, static_cast<WORD>(key.stamp), &bytes, &size) || size == 0) return set;
  std::optional<ModulePicture> picture = ParseModulePicture(bytes, size);
  if (!picture) return set;
  set.durations = std::move(picture->durations);
  ResourceList& records = maps_.allRecords[key];
  records = std::move(picture->records);
  ResolveFrames(set, records);
  return set;
}

// An entry with no vertices counts as not loaded and is loaded again on the next call.
MeshEntry& DS_DocResManager::GetMesh(const DS_FileLink3& link, std::uint32_t vertexSize) {
  const FileKey& key = link.GetKey();
  MeshEntry& entry = maps_.meshes[key];
  if (entry.vertexCount > 0) return entry;
  ResourceList& records = maps_.allRecords[key];
  if (records.empty()) {
    records.push_back(ModuleRecord(key));
    records.back().LoadFromModule();
  }
  const DocResource& first = records.front();
  LoadMeshFromMemory(first.data.data(), first.size(), vertexSize, entry);
  return entry;
}

// The effect is built from the last record's bytes. A failed create leaves the slot null, so a
// later call retries without reading the resource again; an object that was partly created is
// passed to the release hook.
EffectRef DS_DocResManager::GetEffect(const DS_FileLink3& link) {
  const FileKey& key = link.GetKey();
  EffectRef& slot = maps_.effects[key];
  if (slot) return slot;
  ResourceList& records = maps_.allRecords[key];
  if (records.empty()) {
    records.push_back(ModuleRecord(key));
    HMODULE module = LoadLibraryReportingMissing(key.path.c_str());
    if (HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(static_cast<WORD>(key.stamp)), RT_RCDATA)) {
      const DWORD size = SizeofResource(module, found);
      if (HGLOBAL loaded = LoadResource(module, found))
        if (const void* bytes = LockResource(loaded)) records.back().SetData(size, bytes);
    }
  }
  const EffectHooks* hooks = CurrentEffectHooks();
  const DocResource& last = records.back();
  if (hooks && hooks->create && last.HasData()) {
    ID3DXEffect* made = nullptr;
    if (SUCCEEDED(hooks->create(CurrentDevice, last.data.data(), last.size(), &made)))
      slot = EffectRef(made);
    else if (made && hooks->release)
      hooks->release(made);
  }
  return slot;
}

// operator[] inserts a null texture for an unknown key.
ComPtr<IDirect3DTexture9>& DS_DocResManager::GuidTexture(const GuidKey& key) { return maps_.guidTextures[key]; }

// Records already held for the key are kept; the set is replaced by this single frame.
DS_ImageFileLink DS_DocResManager::AddImageResource(const DocResource& record) {
  const DS_FileLink3 link(record);
  const FileKey& key = link.GetKey();
  ResourceList& records = maps_.allRecords[key];
  if (records.empty()) records.push_back(record);
  TextureInfo info = cache_.ResolveImageLink(record);
  TextureSet& set = maps_.textureSets[key];
  set.frames.clear();
  set.frames.push_back(info.texture);
  set.width = static_cast<int>(info.width);
  set.height = static_cast<int>(info.height);
  set.aspect = info.aspect;
  return DS_ImageFileLink(link);
}

// The key comes from the first frame. A set that already has frames is left alone and the given
// frames are ignored.
DS_ImageFileLink DS_DocResManager::AddImageFrames(const std::vector<DocResource>& frames,
                                                  const std::vector<float>& durations) {
  if (frames.empty()) return DS_ImageFileLink();
  const DS_FileLink3 link(frames.front());
  const FileKey& key = link.GetKey();
  TextureSet& set = maps_.textureSets[key];
  if (!set.HasFrames()) {
    ResourceList& records = maps_.allRecords[key];
    for (const DocResource& record : frames) {
      TextureInfo info = cache_.ResolveImageLink(record);
      set.frames.push_back(info.texture);
      set.width = static_cast<int>(info.width);
      set.height = static_cast<int>(info.height);
      set.aspect = info.aspect;
      records.push_back(record);
    }
    set.durations = durations;
  }
  return DS_ImageFileLink(link);
}

DS_ImageFileLink DS_DocResManager::AddImageFile(const std::u16string& path) {
  const DS_FileLink3 link(path);
  GetImageTextures(link);
  return DS_ImageFileLink(link);
}

// Every copy is counted, so bytes held both in allRecords and in a save map count twice.
std::size_t DS_DocResManager::HeldFileBytes() const {
  std::size_t total = 0;
  for (const auto* map : {&maps_.allRecords, &maps_.persistedFiles, &maps_.imageRecords})
    for (const auto& [key, records] : *map)
      for (const DocResource& record : records) total += record.data.size();
  for (const auto& [key, blob] : maps_.guidBlobs) total += blob.data.size();
  return total;
}

// Bytes are freed only for made textures and for files read through FindResource, in all three
// maps. Swapping with an empty vector frees the capacity, and the records themselves stay.
void DS_DocResManager::ReleaseFileBytes() {
  // The pictures not yet made, and those being decoded ahead, still read their bytes.
  if (!unmade_.empty() || prefetch_) return;
  const auto release = [this](const FileKey& key) {
    // A link written with the document keeps a copy among the other files too.
    for (auto* map : {&maps_.allRecords, &maps_.persistedFiles, &maps_.imageRecords}) {
      auto found = map->find(key);
      if (found == map->end()) continue;
      for (DocResource& record : found->second) std::vector<std::uint8_t>().swap(record.data);
    }
  };
  for (const auto& [key, set] : maps_.textureSets)
    if (set.HasFrames()) release(key);
  for (const FileKey& key : filesRead_) release(key);
}

// Each live effect is passed to the hook; nothing happens when the hook is absent.
void DS_DocResManager::OnLostDevice() {
  const EffectHooks* hooks = CurrentEffectHooks();
  if (!hooks || !hooks->onLostDevice) return;
  for (auto& [key, effect] : maps_.effects)
    if (effect) hooks->onLostDevice(effect.Get());
}

void DS_DocResManager::OnResetDevice() {
  const EffectHooks* hooks = CurrentEffectHooks();
  if (!hooks || !hooks->onResetDevice) return;
  for (auto& [key, effect] : maps_.effects)
    if (effect) hooks->onResetDevice(effect.Get());
}
