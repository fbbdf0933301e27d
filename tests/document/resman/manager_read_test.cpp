// Reading and writing the resource manager's record: the maps each version holds, the
// picture sets built while reading, duplicate keys, damaged data and a save round trip.
#include "document/DS_DocResManager.h"
#include "document/DocStreamValues.h"
#include "document/DocumentError.h"
#include "render/ResourceTextures.h"
#include "resman_fixture.h"

namespace {

using namespace restest;

// kAnimated appears in the image map, the frame-time map and the file map; kSound appears only in
// the file map.
const FileKey kAnimated{u"C:\\art\\anim.tga", 1};
const FileKey kStill{u"C:\\art\\still.tga", 2};
const FileKey kSound{u"C:\\snd\\drop.wav", 3};
const GUID kMask = {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};

// A key is its path followed by a 64-bit stamp.
void WriteKey(DS_IOF_W& w, const FileKey& k) {
  w.WriteString(k.path);
  w.WriteInt64(k.stamp);
}

// first_ exists from construction; second_ is made only by tests that compare two managers.
class ManagerRecord : public ResourceDeviceTest {
 protected:
  void ReleaseDeviceObjects() override {
    first_.reset();
    second_.reset();
  }

  // The fields of a record of the version, holding the maps that version has.
  Bytes Document(int version) {
    DS_IOF_W w;
    // Each map starts with its entry count.
    w.WriteInt(2);  // image map
    WriteKey(w, kAnimated);
    WriteDocResourceList(w, {Named(u"f0.tga", Solid(4, 2, 0xFFFF0000)), Named(u"f1.tga", Solid(8, 4, 0xFF00FF00)),
                             Named(u"f2.tga", Solid(6, 3, 0xFF0000FF))});
    WriteKey(w, kStill);
    WriteDocResourceList(w, {Named(u"s.tga", Solid(10, 5, 0xFFFFFFFF))});
    w.WriteInt(2);  // frame times
    WriteKey(w, kAnimated);
    WriteFloatVector(w, {0.1f, 0.2f, 0.3f});
    WriteKey(w, kStill);
    WriteFloatVector(w, {9.0f});
    // A version 1 record ends after the frame-time map; every other version adds the file map.
    if (version != 1) {
      w.WriteInt(2);  // file map: one key is also a picture's
      WriteKey(w, kAnimated);
      WriteDocResourceList(w, {Named(u"other", {1})});
      WriteKey(w, kSound);
      WriteDocResourceList(w, {Named(u"drop.wav", {'R', 'I', 'F', 'F'})});
    }
    // Versions 1 and 2 stop before the GUID map, so versions 0, 3 and 4 carry it.
    if (version != 1 && version != 2) {
      w.WriteInt(1);  // GUID map
      WriteGuid(w, kMask);
      w.WriteString(u"mask");
      w.WriteBool(false);
      DocBlob blob(u"mask");
      // The mask's blob holds a 4x2 picture re-encoded through a texture.
      blob.data = DdsPicture();
      w.WriteBlob(blob);
    }
    return w.TakeBytes();
  }

  // Loads a grey 4x2 TGA into a texture and saves it back to memory, returning the saved bytes.
  Bytes DdsPicture() {
    const Bytes tga = Solid(4, 2, 0xFF808080);
    IDirect3DTexture9* t = nullptr;
    D3DXIMAGE_INFO info{};
    EXPECT_EQ(LoadTextureFromMemory(&info, static_cast<UINT>(tga.size()), tga.data(), &t), S_OK);
    ID3DXBuffer* saved = nullptr;
    EXPECT_EQ(SaveTextureToMemory(t, &saved), S_OK);
    const auto* p = static_cast<const std::uint8_t*>(saved->GetBufferPointer());
    Bytes out(p, p + saved->GetBufferSize());
    saved->Release();
    t->Release();
    return out;
  }

  std::unique_ptr<DS_DocResManager> first_ = std::make_unique<DS_DocResManager>();
  std::unique_ptr<DS_DocResManager> second_;
};

TEST_F(ManagerRecord, EachVersionReadsItsMapsAndBuildsThePictures) {
  const struct {
    int version;
    bool files, guids;
  } cases[] = {{1, false, false}, {2, true, false}, {3, true, true}, {0, true, true}, {4, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    first_ = std::make_unique<DS_DocResManager>();
    ReadBack doc(Document(c.version));
    ASSERT_TRUE(first_->ReadFields(doc.stream, c.version));
    // Each version's record is consumed to the last byte.
    EXPECT_EQ(doc.buffer.Remaining(), 0u);
    const DocResMaps& m = first_->maps();

    // Three frames with their times and the size of the last; one frame and no times.
    const TextureSet& animated = m.textureSets.at(kAnimated);
    ASSERT_EQ(animated.frames.size(), 3u);
    for (const auto& f : animated.frames) EXPECT_TRUE(f);
    EXPECT_EQ(animated.durations, (std::vector<float>{0.1f, 0.2f, 0.3f}));
    // Width and height come from the last frame, 6x3, so the aspect is 3 / 6 = 0.5.
    EXPECT_EQ(animated.width, 6);
    EXPECT_EQ(animated.height, 3);
    EXPECT_FLOAT_EQ(animated.aspect, 0.5f);
    const TextureSet& still = m.textureSets.at(kStill);
    EXPECT_EQ(still.frames.size(), 1u);
    EXPECT_TRUE(still.durations.empty());
    EXPECT_EQ(still.width, 10);

    // A key in both maps keeps the picture's records.
    ASSERT_EQ(m.allRecords.at(kAnimated).size(), 3u);
    EXPECT_EQ(m.allRecords.at(kAnimated)[0].name, u"f0.tga");
    EXPECT_EQ(m.allRecords.count(kSound), c.files ? 1u : 0u);
    EXPECT_EQ(m.persistedFiles.size(), c.files ? 2u : 0u);
    // Both maps stay empty after reading; the save tests fill them by registration.
    EXPECT_TRUE(m.imageRecords.empty());
    EXPECT_TRUE(m.guidBlobs.empty());
    ASSERT_EQ(m.guidTextures.size(), c.guids ? 1u : 0u);
    if (c.guids) {
      const auto& t = m.guidTextures.begin()->second;
      ASSERT_TRUE(t);
      EXPECT_EQ(LevelDesc(t.Get()).Width, 4u);
      EXPECT_EQ(m.guidTextures.begin()->first.name, u"mask");
    }
  }
}

TEST_F(ManagerRecord, ReadWithoutADeviceThenMadeIntoTexturesGivesWhatReadingAtOnceGives) {
  ReadBack once(Document(3));
  ASSERT_TRUE(first_->ReadFields(once.stream, 3));
  second_ = std::make_unique<DS_DocResManager>();
  ReadBack ahead(Document(3));
  // With its last argument true, reading decodes ahead without a device. Frames and mask textures
  // stay empty until MakeTextures, which runs after the device is restored.
  CurrentDevice = nullptr;  // reading, and decoding ahead, need no device
  ASSERT_TRUE(second_->ReadFieldsOnly(ahead.stream, 3, true));
  CurrentDevice = dev_;
  EXPECT_EQ(ahead.buffer.Remaining(), 0u);
  const DocResMaps& a = first_->maps();
  const DocResMaps& b = second_->maps();
  EXPECT_TRUE(b.textureSets.at(kAnimated).frames.empty());
  EXPECT_TRUE(b.guidTextures.empty());
  second_->MakeTextures();
  for (const FileKey& key : {kAnimated, kStill}) {
    const TextureSet& x = a.textureSets.at(key);
    const TextureSet& y = b.textureSets.at(key);
    EXPECT_EQ(y.durations, x.durations);
    EXPECT_EQ(y.width, x.width);
    EXPECT_EQ(y.height, x.height);
    ASSERT_EQ(y.frames.size(), x.frames.size());
    for (std::size_t i = 0; i < x.frames.size(); ++i) {
      ASSERT_TRUE(y.frames[i]);
      EXPECT_EQ(LevelDesc(y.frames[i].Get()).Width, LevelDesc(x.frames[i].Get()).Width);
      // Texel (1,1) compares content, not only size.
      EXPECT_EQ(Texel(y.frames[i].Get(), 1, 1), Texel(x.frames[i].Get(), 1, 1));
    }
  }
  EXPECT_EQ(b.allRecords.at(kAnimated)[0].name, u"f0.tga");
  EXPECT_EQ(b.allRecords.size(), a.allRecords.size());
  ASSERT_EQ(b.guidTextures.size(), 1u);
  EXPECT_EQ(LevelDesc(b.guidTextures.begin()->second.Get()).Width, 4u);
}

// A version 1 record with the same key twice in the image map, followed by an empty frame-time
// map.
TEST_F(ManagerRecord, TheFirstEntryOfARepeatedKeyStays) {
  DS_IOF_W w;
  w.WriteInt(2);
  WriteKey(w, kStill);
  WriteDocResourceList(w, {Named(u"first.tga", Solid(2, 2, 0xFFFFFFFF))});
  WriteKey(w, kStill);
  WriteDocResourceList(w, {Named(u"second.tga", Solid(4, 4, 0xFFFFFFFF))});
  w.WriteInt(0);
  ReadBack doc(w.TakeBytes());
  ASSERT_TRUE(first_->ReadFields(doc.stream, 1));
  EXPECT_EQ(first_->maps().allRecords.at(kStill)[0].name, u"first.tga");
  // The second entry's 4x4 picture never replaces the first, which is 2 wide.
  EXPECT_EQ(first_->maps().textureSets.at(kStill).width, 2);
}

TEST_F(ManagerRecord, DamagedRecordsRaiseADocumentError) {
  Bytes truncated = Document(3);
  // Cutting the record in half ends it in the middle of a field.
  truncated.resize(truncated.size() / 2);
  DS_IOF_W huge;
  huge.WriteInt(-1);  // 4 billion entries in a few bytes
  Bytes hugeCount = huge.TakeBytes();
  // Both inputs must raise; a fresh manager for each keeps one failure from touching the other.
  for (const Bytes& bytes : {truncated, hugeCount}) {
    DS_DocResManager manager;
    ReadBack doc(bytes);
    EXPECT_THROW(manager.ReadFields(doc.stream, 3), DocumentError);
  }
}

TEST_F(ManagerRecord, ASavedRecordReadsBackTheSamePicturesFilesAndMasks) {
  ReadBack doc(Document(3));
  ASSERT_TRUE(first_->ReadFields(doc.stream, 3));
  // Owners register their links before a save; the mask's blob is rebuilt by its owner.
  EXPECT_TRUE(first_->RegisterImageForSave(DS_ImageFileLink(DS_FileLink3(kAnimated))));
  EXPECT_TRUE(first_->RegisterImageForSave(DS_ImageFileLink(DS_FileLink3(kStill))));
  GuidKey mask;
  mask.id = kMask;
  first_->maps().guidBlobs[mask] = DocBlob(u"mask");

  DS_IOF_W w;
  // Write emits the class name and version first, as the registry reads them, and ReadFields then
  // takes the rest with that version.
  first_->Write(w);
  ReadBack saved(w.TakeBytes());
  std::u16string name;
  std::int32_t version = 0;
  saved.stream.ReadString(name);
  saved.stream.ReadInt(version);
  EXPECT_EQ(name, u"DS_DocResManager");
  EXPECT_EQ(version, 3);
  second_ = std::make_unique<DS_DocResManager>();
  ASSERT_TRUE(second_->ReadFields(saved.stream, version));
  // The saved record is consumed exactly.
  EXPECT_EQ(saved.buffer.Remaining(), 0u);

  const DocResMaps& m = second_->maps();
  EXPECT_EQ(m.textureSets.at(kAnimated).durations, (std::vector<float>{0.1f, 0.2f, 0.3f}));
  EXPECT_EQ(m.textureSets.at(kAnimated).frames.size(), 3u);
  EXPECT_EQ(m.textureSets.at(kStill).width, 10);
  EXPECT_EQ(m.allRecords.at(kSound)[0].data, (Bytes{'R', 'I', 'F', 'F'}));
  ASSERT_EQ(m.guidTextures.count(mask), 1u);
  ASSERT_TRUE(m.guidTextures.at(mask));
  // The mask comes back as a texture 2 high, the height of the picture read at the start.
  EXPECT_EQ(LevelDesc(m.guidTextures.at(mask).Get()).Height, 2u);
}

TEST_F(ManagerRecord, AFileReadWithTheDocumentIsHeldOnceAndSavedWithItsBytes) {
  ReadBack doc(Document(2));
  ASSERT_TRUE(first_->ReadFields(doc.stream, 2));
  const DocResMaps& m = first_->maps();
  const Bytes riff{'R', 'I', 'F', 'F'};
  // After reading, the sound's bytes live in allRecords, while persistedFiles keeps its name with
  // empty data.
  auto heldOnce = [&] {
    EXPECT_EQ(m.allRecords.at(kSound)[0].data, riff);
    EXPECT_EQ(m.persistedFiles.at(kSound)[0].name, u"drop.wav");
    EXPECT_TRUE(m.persistedFiles.at(kSound)[0].data.empty());
    // A file under a picture's key keeps its own bytes.
    EXPECT_EQ(m.persistedFiles.at(kAnimated)[0].data, (Bytes{1}));
  };
  heldOnce();
  EXPECT_TRUE(first_->RegisterImageForSave(DS_ImageFileLink(DS_FileLink3(kAnimated))));
  EXPECT_TRUE(first_->RegisterImageForSave(DS_ImageFileLink(DS_FileLink3(kStill))));
  DS_IOF_W lent;
  // Writing without registering the file leaves the maps as they were.
  first_->Write(lent);
  heldOnce();
  // The same file as when the sound's records are registered again, with a copy of the bytes.
  first_->RegisterFileForSave(kSound);
  EXPECT_EQ(m.persistedFiles.at(kSound)[0].data, riff);
  DS_IOF_W copied;
  first_->Write(copied);
  const Bytes saved = lent.TakeBytes();
  // The two saves match byte for byte, whether the bytes were looked up or copied.
  EXPECT_EQ(saved, copied.TakeBytes());
  ReadBack back(saved);
  std::u16string name;
  std::int32_t version = 0;
  back.stream.ReadString(name);
  back.stream.ReadInt(version);
  second_ = std::make_unique<DS_DocResManager>();
  ASSERT_TRUE(second_->ReadFields(back.stream, version));
  EXPECT_EQ(second_->maps().allRecords.at(kSound)[0].data, riff);
}

TEST_F(ManagerRecord, RegisteringLinksForSave) {
  ReadBack doc(Document(3));
  ASSERT_TRUE(first_->ReadFields(doc.stream, 3));
  const auto sets = first_->maps().textureSets.size();
  // An empty link is accepted, but it registers nothing and makes no texture set.
  EXPECT_TRUE(first_->RegisterImageForSave(DS_ImageFileLink()));
  EXPECT_TRUE(first_->maps().imageRecords.empty());
  EXPECT_EQ(first_->maps().textureSets.size(), sets);

  // Writing any other link with a path keeps its records for the save.
  CurrentResourceManager = first_.get();
  first_->maps().persistedFiles.clear();
  DS_IOF_W w;
  DS_FileLink3::Write(w, DS_FileLink3(kSound));
  DS_FileLink3::Write(w, DS_FileLink3());
  // Cleared again so later link writes register into no manager.
  CurrentResourceManager = nullptr;
  ASSERT_EQ(first_->maps().persistedFiles.size(), 1u);
  EXPECT_EQ(first_->maps().persistedFiles.at(kSound)[0].name, u"drop.wav");
}

}  // namespace
