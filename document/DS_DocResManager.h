// The document resource manager: owns every file the scene document embeds and every
// Direct3D object made from them. Scene classes ask it by a file link's key and get the
// shared texture set, mesh, effect or raw record, made on the first request and kept. A
// link whose file is not embedded is resolved from the resource module its path names,
// with the stamp as the resource id. Pictures go through the manager's own texture cache.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "document/DS_IOF_Item.h"
#include "document/DS_ImageFileLink.h"
#include "document/DocResource.h"
#include "document/EffectSeam.h"
#include "document/FileKey.h"
#include "document/GuidKey.h"
#include "document/TextureCache.h"
#include "document/TextureSet.h"
#include "render/MeshEntry.h"

class DS_FileLink3;
class DS_IOF_Virtual;

using ResourceList = std::vector<DocResource>;

struct DocResMaps {
  // The document's non-picture files. Those read with the document (and listed in
  // persistedInAll) keep their records here without bytes: the same records in
  // allRecords hold them, and saving writes them from there.
  std::map<FileKey, ResourceList> persistedFiles;
  std::set<FileKey> persistedInAll;
  std::map<FileKey, ResourceList> imageRecords;    // pictures while reading or saving
  std::map<FileKey, std::vector<float>> frameTimes;
  std::map<GuidKey, DocBlob, GuidLess> guidBlobs;  // while reading or saving
  std::map<FileKey, TextureSet> textureSets;
  std::map<FileKey, MeshEntry> meshes;
  std::map<FileKey, EffectRef> effects;
  std::map<FileKey, ResourceList> allRecords;  // every record known; lookups start here
  std::map<GuidKey, ComPtr<IDirect3DTexture9>, GuidLess> guidTextures;
};

class DS_DocResManager : public DS_IOF_Item {
 public:
  // The record version written.
  static constexpr std::int32_t kVersion = 3;

  // Makes the texture cache the current one.
  DS_DocResManager();
  ~DS_DocResManager() override;
  DS_DocResManager(const DS_DocResManager&) = delete;
  DS_DocResManager& operator=(const DS_DocResManager&) = delete;

  // The fields after the record header; the version selects the maps present. Raises
  // DocumentError on damaged data. Makes the textures of the pictures read (with the
  // current device) as MakeTextures does.
  bool ReadFields(DS_IOF_Virtual& stream, std::int32_t version);
  // ReadFields in two steps, so that reading needs no device: ReadFieldsOnly reads, and
  // with decodeAhead starts decoding the pictures held in the document on worker
  // threads; MakeTextures then makes their textures (and those of the GUID blobs) with
  // the current device, in the order ReadFields makes them, taking the decoded pictures.
  bool ReadFieldsOnly(DS_IOF_Virtual& stream, std::int32_t version, bool decodeAhead);
  void MakeTextures();
  void Write(DS_IOF_Virtual& stream) const override { const_cast<DS_DocResManager*>(this)->WriteRecord(stream); }
  // The whole record, header included. Picture links must have been registered first.
  void WriteRecord(DS_IOF_Virtual& stream);
  // Keeps a picture link's records and frame times for the document being saved.
  bool RegisterImageForSave(const DS_ImageFileLink& link);
  // Keeps a non-picture link's records for the document being saved.
  void RegisterFileForSave(const FileKey& key);
  // Refreshes the blob of a GUID texture with the texture saved as DDS bytes.
  bool StoreTextureBlob(const GuidKey& key);

  // The first record of the link's file; a ".dll" link not yet known is fetched from its
  // module. Null when there is none.
  const DocResource* FindResource(const DS_FileLink3& link);
  TextureSet& GetImageTextures(const DS_FileLink3& link);
  // Starts decoding, on worker threads and in this order, the pictures that
  // GetImageTextures would take from a module for these links and has not made yet; while
  // the returned object lives GetImageTextures takes them from there. The textures, and
  // the order they are made in, are what they would be without it. Null when there is
  // nothing to decode or decoding ahead is under way already.
  class PicturesAhead;
  std::unique_ptr<PicturesAhead> PrepareAhead(std::initializer_list<const DS_FileLink3*> links);
  // A picture with several frames stored in the link's module.
  TextureSet& LoadDllImage(const DS_FileLink3& link);
  MeshEntry& GetMesh(const DS_FileLink3& link, std::uint32_t vertexSize);
  EffectRef GetEffect(const DS_FileLink3& link);
  // The texture slot of a GUID key, empty for a new key.
  ComPtr<IDirect3DTexture9>& GuidTexture(const GuidKey& key);

  DS_ImageFileLink AddImageResource(const DocResource& record);
  // Null link (empty path) for an empty list.
  DS_ImageFileLink AddImageFrames(const std::vector<DocResource>& frames, const std::vector<float>& durations);
  DS_ImageFileLink AddImageFile(const std::u16string& path);

  void OnLostDevice();
  void OnResetDevice();

  // The bytes of the files the records of every map hold (pictures, sounds, meshes,
  // effects, GUID blobs).
  std::size_t HeldFileBytes() const;
  // Frees the bytes of the pictures made into textures and of the files read through
  // FindResource (the sounds, each copied into its buffer as it is made), keeping their
  // records' names, ids and modules. For a scene whose objects are all made: the
  // textures keep their own pixels through a reset and the buffers their samples, but
  // those files can no longer be saved. Meshes and effects keep their bytes. Does
  // nothing while pictures read are not yet made.
  void ReleaseFileBytes();

  TextureCache& GetTextureCache() { return cache_; }
  DocResMaps& maps() { return maps_; }
  const DocResMaps& maps() const { return maps_; }

 private:
  // Resolves every record of a picture into its set's frames; the last gives the size.
  void ResolveFrames(TextureSet& set, const ResourceList& records);
  void LoadImageFromRecord(const FileKey& key, TextureSet& set);

  // Declared first so that it goes last: the cache is destroyed before the maps.
  DocResMaps maps_;
  TextureCache cache_;
  // The pictures read and not yet made into textures, in the order they are made.
  std::vector<FileKey> unmade_;
  // The pictures being decoded ahead (reading the maps' bytes): goes first.
  std::unique_ptr<PicturePrefetch> prefetch_;
  // The files whose first record FindResource has given out.
  std::vector<FileKey> filesRead_;
};

class DS_DocResManager::PicturesAhead {
 public:
  PicturesAhead(TextureCache& cache, std::unique_ptr<PicturePrefetch> prefetch);
  ~PicturesAhead();
  PicturesAhead(const PicturesAhead&) = delete;
  PicturesAhead& operator=(const PicturesAhead&) = delete;

 private:
  TextureCache& cache_;
  std::unique_ptr<PicturePrefetch> prefetch_;
};

// The manager of the render unit being processed.
extern DS_DocResManager* CurrentResourceManager;
