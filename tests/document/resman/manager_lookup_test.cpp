// Lookups of the resource manager: pictures, module pictures with several frames, raw
// records, meshes and effects, their fall-backs, and managers kept apart.
#include "document/DS_DocResManager.h"
#include "document/DocStreamValues.h"
#include "document/DS_HLSLEffectFile.h"
#include "document/FileLinkCounter.h"
#include "platform/d3dx9/d3dx9effect.h"
#include "tests/render/resources/cube_x.h"
#include "resman_fixture.h"

namespace {

using namespace restest;

// The program's own resources hold ids 5, 40 and 50, and the module testres holds pictures, module
// pictures, a sound, a mesh and an effect; a fresh manager is made only once both are in place.
class ManagerLookups : public ResourceDeviceTest {
 protected:
  void SetUp() override {
    ResourceDeviceTest::SetUp();
    // Two frames, a.tga at 4x4 and b.tga at 8x2, with durations 0.5 and 0.25.
    const Bytes frames = ModulePictureBytes(
        {0.5f, 0.25f}, {Named(u"a.tga", Solid(4, 4, 0xFFFF0000)), Named(u"b.tga", Solid(8, 2, 0xFF0000FF))});
    const Bytes oneFrame = ModulePictureBytes({}, {Named(u"p.tga", Solid(2, 6, 0xFF00FF00))});
    program_.Add(5, Solid(16, 8, 0xFF102030)).Add(40, oneFrame).Add(50, AsBytes("program effect"), nullptr, 10);
    // Ids 5 and 6 carry counts larger than their data, and id 8 holds a bare picture rather than
    // the module-picture layout; the tests expect all three to load no frames through
    // LoadDllImage.
    modules_.Write("testres", {Dds(3, Solid(32, 16, 0xFF405060)), Dds(4, frames), Dds(8, Solid(30, 10, 0xFF123456)),
                               Dds(5, ModulePictureBytes({1.0f}, {}, 0x40000000u)),
                               Dds(6, ModulePictureBytes({}, {Named(u"a.tga", {1})}, UINT32_MAX, 1000)),
                               Dds(7, AsBytes("sound bytes")), Dds(68, AsBytes(CubeX(0, 0, 0))),
                               RcData(75, AsBytes("module effect"))});
    manager_ = std::make_unique<DS_DocResManager>();
  }
  // Both managers are dropped here, together with the textures and effects they hold.
  void ReleaseDeviceObjects() override {
    manager_.reset();
    other_.reset();
  }

  // Null means the manager never stored the key; an empty list means it stored the key without
  // records.
  const ResourceList* Records(const FileKey& key) const {
    auto found = manager_->maps().allRecords.find(key);
    return found == manager_->maps().allRecords.end() ? nullptr : &found->second;
  }

  ProgramResources program_;
  ModuleDir modules_;
  std::unique_ptr<DS_DocResManager> manager_, other_;
};

TEST_F(ManagerLookups, PictureLinksResolveByPathAndStamp) {
  // Aspect is height over width: 8/16 = 0.5, 16/32 = 0.5 and 600/800 = 0.75, and sets with no size
  // report 1.0. TestRes.DLL resolves like testres.dll, so module names match without regard to
  // case.
  const struct {
    const char* what;
    FileKey key;
    std::size_t frames;
    bool texture;
    int width, height;
    float aspect;
  } cases[] = {
      {"missing module", {u"common_res.dll", 7}, 1, false, 800, 600, 0.75f},
      {"program picture", {u"", 5}, 1, true, 16, 8, 0.5f},
      {"module in capitals", {u"TestRes.DLL", 3}, 1, true, 32, 16, 0.5f},
      {"plain file not embedded", {u"C:\\pics\\photo.jpg", 9}, 0, false, 0, 0, 1.0f},
      {"module without the id", {u"testres.dll", 99}, 1, false, 0, 0, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const DS_ImageFileLink link{DS_FileLink3(c.key)};
    TextureSet& set = manager_->GetImageTextures(link);
    ASSERT_EQ(set.frames.size(), c.frames);
    if (c.frames) {
      EXPECT_EQ(bool(set.frames[0]), c.texture);
    }
    EXPECT_EQ(set.width, c.width);
    EXPECT_EQ(set.height, c.height);
    EXPECT_FLOAT_EQ(set.aspect, c.aspect);
    // Asked again: the same set, nothing tried again.
    EXPECT_EQ(&manager_->GetImageTextures(link), &set);
    // The stored records match the frames, so even a plain file gets an entry, only an empty one.
    ASSERT_NE(Records(c.key), nullptr);
    EXPECT_EQ(Records(c.key)->size(), c.frames);
  }
}

TEST_F(ManagerLookups, ModulePicturesWithSeveralFrames) {
  // Id 4 is the two-frame picture set up in SetUp.
  TextureSet& set = manager_->LoadDllImage(DS_FileLink3(4, u"testres.dll"));
  ASSERT_EQ(set.frames.size(), 2u);
  EXPECT_TRUE(set.frames[0] && set.frames[1]);
  EXPECT_EQ(set.durations, (std::vector<float>{0.5f, 0.25f}));
  EXPECT_EQ(set.width, 8);  // the last frame's size
  EXPECT_EQ(set.height, 2);
  // 2 / 8 = 0.25, taken from the last frame.
  EXPECT_FLOAT_EQ(set.aspect, 0.25f);
  EXPECT_EQ(Records({u"testres.dll", 4})->at(1).name, u"b.tga");

  // A missing module: the program's own resource of that id answers.
  TextureSet& fallback = manager_->LoadDllImage(DS_FileLink3(40, u"common_res.dll"));
  // Program id 40 is the one-frame picture p.tga, 2 wide and 6 high.
  ASSERT_EQ(fallback.frames.size(), 1u);
  EXPECT_EQ(fallback.height, 6);

  // Counts beyond the resource, or no resource: no frames, no records, and a later call
  // tries again.
  for (int id : {5, 6, 8}) {
    SCOPED_TRACE(id);
    const DS_FileLink3 link(id, u"testres.dll");
    EXPECT_FALSE(manager_->LoadDllImage(link).HasFrames());
    // Either outcome is accepted: no entry, or an empty one.
    EXPECT_TRUE(Records(link.GetKey()) == nullptr || Records(link.GetKey())->empty());
  }
  // Rewriting id 8 with a valid layout makes the next call succeed, which shows the failure above
  // was not kept.
  modules_.Write("testres", {Dds(8, ModulePictureBytes({}, {Named(u"c.tga", Solid(2, 2, 0xFFFFFFFF))}))});
  EXPECT_TRUE(manager_->LoadDllImage(DS_FileLink3(8, u"testres.dll")).HasFrames());
}

TEST_F(ManagerLookups, RawRecordsOfModuleLinksAreFetchedOnce) {
  // Raw records come back as a pointer into the manager's records; a second lookup returns the
  // same pointer and stores nothing new.
  const DocResource* sound = manager_->FindResource(DS_FileLink3(7, u"testres.dll"));
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->data, AsBytes("sound bytes"));
  EXPECT_EQ(manager_->FindResource(DS_FileLink3(7, u"testres.dll")), sound);
  EXPECT_EQ(Records({u"testres.dll", 7})->size(), 1u);

  // missing.DLL does not load, so program id 5 answers with its 16x8 picture bytes; a plain file
  // path has no embedded record and gives null.
  const DocResource* fallback = manager_->FindResource(DS_FileLink3(5, u"missing.DLL"));
  ASSERT_NE(fallback, nullptr);
  EXPECT_EQ(fallback->data, Solid(16, 8, 0xFF102030));
  EXPECT_EQ(manager_->FindResource(DS_FileLink3(1, u"C:\\snd\\drop.wav")), nullptr);
}

TEST_F(ManagerLookups, MeshesLoadFromTheFirstRecordAndFailuresAreTriedAgain) {
  const DS_FileLink3 cube(68, u"testres.dll");
  // CubeX describes a cube with 8 corners and 12 triangles.
  MeshEntry& entry = manager_->GetMesh(cube, 32);
  EXPECT_EQ(entry.vertexCount, 8u);
  EXPECT_EQ(entry.faceCount, 12u);
  EXPECT_EQ(&manager_->GetMesh(cube, 32), &entry);

  // Not in the module (no extension needed): empty, still one record after a retry.
  const DS_FileLink3 missing(69, u"testres");
  EXPECT_EQ(manager_->GetMesh(missing, 32).vertexCount, 0u);
  EXPECT_EQ(manager_->GetMesh(missing, 32).vertexCount, 0u);
  // Two failed calls leave a single stored entry for the key.
  EXPECT_EQ(Records(missing.GetKey())->size(), 1u);
}

// A stand-in effect counting its references and device events.
struct FakeEffect {
  std::string source;
  // Starts at one, for the reference the create hook hands back.
  int refs = 1;
  std::vector<std::string>* events;
};
// These are shared by all tests, hence cleared in ManagerEffects::SetUp: gEvents records lost and
// reset calls in order, and gCreated records every source passed to create, failed ones included.
std::vector<std::string> gEvents;
std::vector<std::string> gCreated;
// Valid only on pointers made by the create hook below, which hands out FakeEffect objects under
// the ID3DXEffect type.
FakeEffect* Fake(ID3DXEffect* e) { return reinterpret_cast<FakeEffect*>(e); }
// The initialisation is positional, so this order must follow EffectHooks' members: create, add a
// reference, release, device lost, device reset.
const EffectHooks kFakeHooks = {
    [](IDirect3DDevice9*, const void* data, UINT size, ID3DXEffect** out) -> HRESULT {
      std::string source(static_cast<const char*>(data), size);
      gCreated.push_back(source);
      // The source text "broken" fails creation with E_FAIL and a null effect, so resource content
      // can drive the failure path.
      if (source == "broken") {
        *out = nullptr;
        return E_FAIL;
      }
      *out = reinterpret_cast<ID3DXEffect*>(new FakeEffect{source, 1, &gEvents});
      return S_OK;
    },
    [](ID3DXEffect* e) { ++Fake(e)->refs; },
    [](ID3DXEffect* e) {
      // Deletes the fake when its last reference goes.
      if (--Fake(e)->refs == 0) delete Fake(e);
    },
    [](ID3DXEffect* e) { gEvents.push_back("lost " + Fake(e)->source); },
    [](ID3DXEffect* e) { gEvents.push_back("reset " + Fake(e)->source); },
};

class ManagerEffects : public ManagerLookups {
 protected:
  void SetUp() override {
    ManagerLookups::SetUp();
    gEvents.clear();
    gCreated.clear();
    // The previous hooks are kept so TearDown can put them back.
    previous_ = SetEffectHooks(&kFakeHooks);
  }
  void TearDown() override {
    // Hooks are restored only after the base teardown, so whatever it releases still goes through
    // the fake hooks.
    ManagerLookups::TearDown();
    SetEffectHooks(previous_);
  }
  const EffectHooks* previous_ = nullptr;
};

TEST_F(ManagerEffects, EffectsComeFromTheLastRecordOrTheModuleAndAreMadeOnce) {
  // An embedded effect with two records: the last one is the effect.
  DS_IOF_W w;
  // These are record fields read as version 2: an empty image map, an empty frame-time map and a
  // file map with one key whose list holds two records.
  w.WriteInt(0);
  w.WriteInt(0);
  w.WriteInt(1);
  w.WriteString(u"C:\\fx\\glow.fx");
  w.WriteInt64(1);
  WriteDocResourceList(w, {Named(u"old", AsBytes("first")), Named(u"new", AsBytes("second"))});
  ReadBack doc(w.TakeBytes());
  ASSERT_TRUE(manager_->ReadFields(doc.stream, 2));

  const DS_HLSLEffectFile embedded(DS_FileLink3(FileKey{u"C:\\fx\\glow.fx", 1}));
  EffectRef a = manager_->GetEffect(embedded);
  ASSERT_TRUE(a);
  // Of the two records, the effect is made from the last.
  EXPECT_EQ(Fake(a.Get())->source, "second");
  EXPECT_EQ(manager_->GetEffect(embedded).Get(), a.Get());
  EXPECT_EQ(Fake(a.Get())->refs, 2);  // the manager's and ours

  // Module resource 75 is an RcData entry; common_res.dll does not load, so program id 50 answers
  // instead.
  EffectRef m = manager_->GetEffect(DS_HLSLEffectFile(75, u"testres.dll"));
  ASSERT_TRUE(m);
  EXPECT_EQ(Fake(m.Get())->source, "module effect");
  EffectRef p = manager_->GetEffect(DS_HLSLEffectFile(50, u"common_res.dll"));
  ASSERT_TRUE(p);
  EXPECT_EQ(Fake(p.Get())->source, "program effect");
  // There are three creations in all, so asking twice for the embedded effect made nothing new.
  EXPECT_EQ(gCreated.size(), 3u);

  // No such resource: no effect, and asking again adds no record.
  const DS_HLSLEffectFile none(76, u"testres.dll");
  EXPECT_FALSE(manager_->GetEffect(none));
  EXPECT_FALSE(manager_->GetEffect(none));
  EXPECT_EQ(Records(none.GetKey())->size(), 1u);

  // Events follow a fixed order that is not creation order: the program effect comes before the
  // module effect although it was made after it.
  manager_->OnLostDevice();
  manager_->OnResetDevice();
  EXPECT_EQ(gEvents, (std::vector<std::string>{"lost second", "lost program effect", "lost module effect",
                                               "reset second", "reset program effect", "reset module effect"}));
}

TEST_F(ManagerEffects, WithoutAnEffectLayerLinksHaveNoEffect) {
  // Clearing the hooks leaves no effect layer, so lookups fail and device events reach no effect.
  SetEffectHooks(nullptr);
  EXPECT_FALSE(manager_->GetEffect(DS_HLSLEffectFile(75, u"testres.dll")));
  manager_->OnLostDevice();
  manager_->OnResetDevice();
  EXPECT_TRUE(gCreated.empty());
}

TEST_F(ManagerLookups, ModuleEffectsAreMadeByTheEffectLayer) {
  // Without the ManagerEffects fixture, the current hooks are the D3DX effect layer's.
  ASSERT_EQ(CurrentEffectHooks(), D3DXEffectHooks());
  const std::string text =
      "sweffect 1\nparam float4 colour\ntechnique Main\n  pass P0\n    fragment Flat\n  endpass\nendtechnique\n"
      "code Flat\nvoid main() {\n  fragColor = colour;\n}\nendcode\n";
  modules_.Write("effects", {RcData(77, AsBytes(text)), RcData(78, AsBytes("float4 main() : COLOR { return 0; }"))});
  EffectRef effect = manager_->GetEffect(DS_HLSLEffectFile(77, u"effects.dll"));
  ASSERT_TRUE(effect);
  ID3DXEffect* fx = effect.Get();
  EXPECT_EQ(fx->SetTechnique("Main"), S_OK);
  fx->AddRef();
  EXPECT_EQ(fx->Release(), 2u);  // the manager's reference and ours
  manager_->OnLostDevice();
  manager_->OnResetDevice();
  // After a lost and reset device, the same effect object is returned rather than a new one.
  EXPECT_EQ(manager_->GetEffect(DS_HLSLEffectFile(77, u"effects.dll")).Get(), fx);
  // Text the layer does not read: no effect.
  EXPECT_FALSE(manager_->GetEffect(DS_HLSLEffectFile(78, u"effects.dll")));
}

TEST_F(ManagerLookups, EachManagerResolvesThroughItsOwnCache) {
  other_ = std::make_unique<DS_DocResManager>();
  // The manager made last becomes the current texture cache.
  EXPECT_EQ(CurrentTextureCache, &other_->GetTextureCache());
  const DS_ImageFileLink link{DS_FileLink3(3, u"testres.dll")};
  IDirect3DTexture9* mine = manager_->GetImageTextures(link).frames.at(0).Get();
  ASSERT_NE(mine, nullptr);
  HMODULE module = LoadLibraryW(u"testres.dll");
  // The module texture is cached only in the manager that loaded it; the other manager makes its
  // own on demand.
  EXPECT_NE(manager_->GetTextureCache().FindModuleTexture(module, 3), nullptr);
  EXPECT_EQ(other_->GetTextureCache().FindModuleTexture(module, 3), nullptr);
  IDirect3DTexture9* theirs = other_->GetImageTextures(link).frames.at(0).Get();
  ASSERT_NE(theirs, nullptr);
  EXPECT_NE(mine, theirs);

  // The current cache never outlives its manager.
  other_.reset();
  EXPECT_EQ(CurrentTextureCache, nullptr);
}

// Copies Height rows of Pitch bytes from the top level, padding included, so two results compare
// equal only for textures with the same layout. A null texture or a failed query or lock gives an
// empty result.
Bytes LevelZero(IDirect3DTexture9* texture) {
  D3DSURFACE_DESC desc{};
  D3DLOCKED_RECT locked{};
  if (!texture || FAILED(texture->GetLevelDesc(0, &desc)) || FAILED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY)))
    return {};
  const auto* bits = static_cast<const BYTE*>(locked.pBits);
  Bytes bytes(bits, bits + std::size_t{desc.Height} * static_cast<std::size_t>(locked.Pitch));
  texture->UnlockRect(0);
  return bytes;
}

TEST_F(ManagerLookups, PicturesPreparedAheadAreTheTexturesMadeWithout) {
  // The keys cover a module picture, a program picture, a missing module, a plain file, an absent
  // id, the same picture under a capitalised module name, and a bare picture at id 8.
  const FileKey keys[] = {{u"testres.dll", 3}, {u"", 5},  {u"common_res.dll", 7}, {u"C:\\pics\\photo.jpg", 9},
                          {u"testres.dll", 99}, {u"TESTRES.DLL", 3}, {u"testres.dll", 8}};
  std::vector<DS_ImageFileLink> links;
  for (const FileKey& key : keys) links.emplace_back(DS_FileLink3(key));
  {
    // While the returned object lives, the texture cache holds a module prefetch and no second one
    // can start; leaving the block drops it.
    auto ahead =
        manager_->PrepareAhead({&links[0], &links[1], &links[2], &links[3], &links[4], &links[5], &links[6]});
    ASSERT_TRUE(ahead);
    EXPECT_NE(manager_->GetTextureCache().ModulePrefetch(), nullptr);
    EXPECT_FALSE(manager_->PrepareAhead({&links[0]}));  // one at a time
    // Taken in another order than asked for.
    for (std::size_t i = links.size(); i-- > 0;) manager_->GetImageTextures(links[i]);
  }
  EXPECT_EQ(manager_->GetTextureCache().ModulePrefetch(), nullptr);
  // Every link already has its textures, so there is nothing left to prepare.
  EXPECT_FALSE(manager_->PrepareAhead({&links[0], &links[1], &links[6]}));  // all made already

  // A second manager makes every set without preparing ahead; the frame counts, sizes and
  // top-level bytes must match.
  other_ = std::make_unique<DS_DocResManager>();
  for (std::size_t i = 0; i < links.size(); ++i) {
    SCOPED_TRACE(i);
    const TextureSet& ahead = manager_->GetImageTextures(links[i]);
    const TextureSet& plain = other_->GetImageTextures(links[i]);
    ASSERT_EQ(ahead.frames.size(), plain.frames.size());
    EXPECT_EQ(ahead.width, plain.width);
    EXPECT_EQ(ahead.height, plain.height);
    for (std::size_t f = 0; f < plain.frames.size(); ++f) {
      ASSERT_EQ(bool(ahead.frames[f]), bool(plain.frames[f]));
      EXPECT_EQ(LevelZero(ahead.frames[f].Get()), LevelZero(plain.frames[f].Get()));
    }
  }
}

TEST_F(ManagerLookups, PicturesAddedAtRunTime) {
  // Resets the counter behind added links so the first stamp is 0.
  ResetFileLinkCounterForTesting();
  const DS_ImageFileLink one = manager_->AddImageResource(Named(u"added.tga", Solid(6, 3, 0xFFFFFFFF)));
  // An added picture's link takes the record's name as its path.
  EXPECT_EQ(one.GetPath(), u"added.tga");
  EXPECT_EQ(one.GetStamp(), 0);
  EXPECT_EQ(manager_->GetImageTextures(one).width, 6);

  const DS_ImageFileLink frames = manager_->AddImageFrames(
      {Named(u"f.tga", Solid(2, 2, 0xFFFFFFFF)), Named(u"g.tga", Solid(4, 8, 0xFFFFFFFF))}, {0.1f, 0.2f});
  const TextureSet& set = manager_->GetImageTextures(frames);
  EXPECT_EQ(set.frames.size(), 2u);
  EXPECT_EQ(set.durations, (std::vector<float>{0.1f, 0.2f}));
  EXPECT_EQ(set.height, 8);
  EXPECT_EQ(Records(frames.GetKey())->size(), 2u);
  // Adding no frames gives a link with an empty path.
  EXPECT_TRUE(manager_->AddImageFrames({}, {}).GetPath().empty());
}

}  // namespace
