// The texture cache: which records make which textures, what is kept, and the fall-backs
// for missing modules and resources.
#include "tests/render/resources/cube_x.h"
#include "document/TextureCache.h"
#include "platform/win32/text.h"
#include "resman_fixture.h"

namespace {

using namespace restest;

// Reads the current reference count without changing it: AddRef raises it by one, and Release
// lowers it again and returns the new count.
ULONG Refs(IUnknown* p) {
  p->AddRef();
  return p->Release();
}

// Each test starts with a program picture of 16 x 8 under id 5, a module named testres holding a
// 32 x 16 picture under id 3 and cube mesh bytes under id 68, and a fresh cache.
class TextureCacheTest : public ResourceDeviceTest {
 protected:
  void SetUp() override {
    ResourceDeviceTest::SetUp();
    program_.Add(5, Solid(16, 8, 0xFF102030));
    const std::string cube = CubeX(0, 0, 0);
    modules_.Write("testres", {Dds(3, Solid(32, 16, 0xFF405060)), Dds(68, AsBytes(cube))});
    cache_ = std::make_unique<TextureCache>();
  }
  // The cache owns device objects, so it goes when the device objects are released.
  void ReleaseDeviceObjects() override { cache_.reset(); }

  ProgramResources program_;
  ModuleDir modules_;
  std::unique_ptr<TextureCache> cache_;
};

// A second GetById returns the same texture with one more reference, so one texture is kept and
// each call hands out its own counted reference.
TEST_F(TextureCacheTest, ProgramPicturesByIdAreMadeOnceAndCountedPerCall) {
  ComPtr<IDirect3DTexture9> first = cache_->GetById(5);
  ASSERT_TRUE(first);
  const ULONG before = Refs(first.Get());
  ComPtr<IDirect3DTexture9> second = cache_->GetById(5);
  EXPECT_EQ(second.Get(), first.Get());
  EXPECT_EQ(Refs(first.Get()), before + 1);
  EXPECT_GT(first->GetLevelCount(), 1u);  // with its mip chain

  // A missing picture is tried again on the next call.
  EXPECT_FALSE(cache_->GetById(77));
  // The failed lookup of 77 was not remembered: once the picture exists, the next call finds it.
  program_.Add(77, Solid(4, 4, 0xFFFFFFFF));
  EXPECT_TRUE(cache_->GetById(77));
}

TEST_F(TextureCacheTest, RecordsResolveByNameDataAndModule) {
  const Bytes picture = Solid(300, 200, 0xFF0000FF);
  struct Case {
    const char* what;
    DocResource record;
    bool texture;
    std::uint32_t width, height;
    // Aspect is height over width: 200 / 300 gives 2/3, 16 / 32 gives 0.5 and 600 / 800 gives
    // 0.75; a failure gives 0 x 0 with aspect 1.
    float aspect;
  };
  // These are records for a module that cannot load and for a module that loads but lacks the id,
  // each without and with embedded bytes.
  DocResource missingModule(3, u"common_res.dll");
  DocResource missingModuleWithData(3, u"common_res.dll");
  missingModuleWithData.SetData(picture.size(), picture.data());
  DocResource moduleWithoutId(99, u"testres.dll");
  DocResource moduleWithoutIdWithData(98, u"testres.dll");
  moduleWithoutIdWithData.SetData(picture.size(), picture.data());
  // A loadable module holding the id wins, its name compared without case, and an empty module
  // means the program. Otherwise embedded bytes are used if there are any. An unloadable module
  // with no bytes gives an 800 x 600 entry with no texture.
  const Case cases[] = {
      {"embedded data", Named(u"photo.tga", picture), true, 300, 200, 2.0f / 3.0f},
      {"module picture", DocResource(3, u"testres.dll"), true, 32, 16, 0.5f},
      {"module name in capitals", DocResource(3, u"TESTRES.DLL"), true, 32, 16, 0.5f},
      {"program picture", DocResource(5, u""), true, 16, 8, 0.5f},
      {"unloadable module", missingModule, false, 800, 600, 0.75f},
      {"unloadable module with data", missingModuleWithData, true, 300, 200, 2.0f / 3.0f},
      {"module without the id", moduleWithoutId, false, 0, 0, 1.0f},
      {"module without the id, with data", moduleWithoutIdWithData, true, 300, 200, 2.0f / 3.0f},
      {"damaged embedded data", Named(u"bad.png", {1, 2, 3}), false, 0, 0, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TextureInfo info = cache_->ResolveImageLink(c.record);
    EXPECT_EQ(bool(info.texture), c.texture);
    EXPECT_EQ(info.width, c.width);
    EXPECT_EQ(info.height, c.height);
    EXPECT_FLOAT_EQ(info.aspect, c.aspect);
  }
}

TEST_F(TextureCacheTest, WhatIsKeptAndWhatIsMadeAgain) {
  // Embedded data: a new texture every time.
  const DocResource embedded = Named(u"photo.tga", Solid(4, 4, 0xFF00FF00));
  // Two resolutions of one embedded record give two different textures, so embedded pictures are
  // never cached.
  EXPECT_NE(cache_->ResolveImageLink(embedded).texture.Get(), cache_->ResolveImageLink(embedded).texture.Get());

  // Module and program pictures: one texture per (module, id), the program under the null handle.
  const DocResource inModule(3, u"testres.dll");
  const TextureInfo a = cache_->ResolveImageLink(inModule);
  EXPECT_EQ(cache_->ResolveImageLink(inModule).texture.Get(), a.texture.Get());
  const DocResource inProgram(5, u"");
  const TextureInfo p = cache_->ResolveImageLink(inProgram);
  // The program's pictures are looked up under the null module handle.
  const TextureInfo* kept = cache_->FindModuleTexture(nullptr, 5);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->texture.Get(), p.texture.Get());

  // A module found without the id, with data: cached under (module, id).
  DocResource withData(98, u"testres.dll");
  const Bytes picture = Solid(4, 2, 0xFF00FF00);
  withData.SetData(picture.size(), picture.data());
  const TextureInfo d = cache_->ResolveImageLink(withData);
  // LoadLibraryW on the already loaded module returns its handle, the key the cache used.
  kept = cache_->FindModuleTexture(LoadLibraryW(u"testres.dll"), 98);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->texture.Get(), d.texture.Get());

  // An unloadable module: an 800 x 600 entry under its name, tried again every call.
  const DocResource missing(3, u"common_res.dll");
  cache_->ResolveImageLink(missing);
  cache_->ResolveImageLink(missing);
  // The second call adds no entry: named entries are keyed by module name and id.
  EXPECT_EQ(cache_->NamedTextureCount(), 1u);
  EXPECT_EQ(cache_->GetEntryByName({u"common_res.dll", 3}).width, 800u);
}

// LoadFromFile opens the path held in the record's name. 8 x 2 gives aspect 2/8 = 0.25, and
// ResolveImageLink on the same record returns the texture kept for that path.
TEST_F(TextureCacheTest, PictureFilesAreCachedByPath) {
  TempDir dir;
  const Bytes picture = Solid(8, 2, 0xFF123456);
  WriteBytes(dir / "pic.tga", std::string(picture.begin(), picture.end()));
  const DocResource file(Utf8ToUtf16(dir / "pic.tga"));
  const TextureInfo a = cache_->LoadFromFile(file);
  ASSERT_TRUE(a.texture);
  EXPECT_EQ(a.width, 8u);
  EXPECT_FLOAT_EQ(a.aspect, 0.25f);
  EXPECT_EQ(cache_->ResolveImageLink(file).texture.Get(), a.texture.Get());
  const TextureInfo none = cache_->LoadFromFile(DocResource(Utf8ToUtf16(dir / "absent.tga")));
  EXPECT_FALSE(none.texture);
  EXPECT_EQ(none.width, 0u);
  EXPECT_EQ(none.aspect, 1.0f);
}

// The handle is preset to a non-null value so that the null written for the empty name, which
// means the program itself, can be seen.
TEST_F(TextureCacheTest, ModulesAreRememberedOnlyWhenTheyLoad) {
  HMODULE module = reinterpret_cast<HMODULE>(1);
  EXPECT_TRUE(cache_->GetModule(u"", &module));
  EXPECT_EQ(module, nullptr);
  EXPECT_TRUE(cache_->HasModule(u""));
  EXPECT_FALSE(cache_->GetModule(u"nowhere.dll", &module));
  EXPECT_FALSE(cache_->HasModule(u"nowhere.dll"));
  EXPECT_TRUE(cache_->GetModule(u"testres.dll", &module));
  EXPECT_NE(module, nullptr);
}

// The cube has 8 vertices, and a second request returns the same vertex buffer, so meshes are kept
// per module and id.
TEST_F(TextureCacheTest, MeshesFromModulesAreKeptByIdEvenWhenMissing) {
  const MeshEntry cube = cache_->GetMesh(DocResource(68, u"testres.dll"), 32);
  EXPECT_EQ(cube.vertexCount, 8u);
  EXPECT_EQ(cache_->GetMesh(DocResource(68, u"testres.dll"), 32).vertexBuffer.Get(), cube.vertexBuffer.Get());

  // Not in the module: an empty entry, kept; adding the resource later changes nothing.
  EXPECT_EQ(cache_->GetMesh(DocResource(69, u"testres.dll"), 32).vertexCount, 0u);
  const std::string x = CubeX(0, 0, 0);
  // Writing id 69 into the module afterwards changes nothing, because the empty entry stays
  // cached.
  modules_.Write("testres", {Dds(69, AsBytes(x))});
  EXPECT_EQ(cache_->GetMesh(DocResource(69, u"testres.dll"), 32).vertexCount, 0u);

  // An unloadable module with the mesh's bytes: loaded from them, not kept.
  DocResource withData(70, u"common_res.dll");
  withData.SetData(x.size(), x.data());
  // With the module unloadable, the record's own bytes are parsed, and each call builds a new
  // vertex buffer.
  EXPECT_EQ(cache_->GetMesh(withData, 32).vertexCount, 8u);
  EXPECT_NE(cache_->GetMesh(withData, 32).vertexBuffer.Get(), cache_->GetMesh(withData, 32).vertexBuffer.Get());
}

}  // namespace
