// SCENEWEAVER_RESOURCES: files that answer for the program's own resources.
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/resource.h"
#include "test_env.h"

// The fixture table that these tests install in place of the program's embedded resources.
extern const ProgramResourceTable g_testFixtureResources;

namespace {

class Overlay : public ::testing::Test {
 protected:
  // SetProgramResources returns the table it replaces, and TearDown puts that table back.
  void SetUp() override { previous_ = SetProgramResources(&g_testFixtureResources); }
  void TearDown() override { SetProgramResources(previous_); }

  // Looks up through the null module, which is the program itself, so overlay files apply.
  static std::string Dds(WORD id, LPCWSTR type = u"DDS") {
    HRSRC h = FindResourceW(nullptr, MAKEINTRESOURCEW(id), type);
    if (!h) return "<none>";
    return std::string(static_cast<const char*>(LockResource(LoadResource(nullptr, h))), SizeofResource(nullptr, h));
  }

  const ProgramResourceTable* previous_ = nullptr;
  TempDir dir_;
  // Declared after dir_, so the directory exists when the variable is set, and the variable is
  // restored before the directory is removed.
  ScopedEnv env_{"SCENEWEAVER_RESOURCES", dir_.path().string()};
};

TEST_F(Overlay, AFileAnswersInsteadOfTheEmbeddedResource) {
  // Overlay files sit at <type>/<id>. An integer type is spelled "#300", and STRING files hold
  // UTF-8.
  WriteBytes(dir_ / "DDS/5", "overlaid picture");
  WriteBytes(dir_ / "DDS/107", "another scene document");
  WriteBytes(dir_ / "RCDATA/63", "");
  WriteBytes(dir_ / "#300/7", "three hundred");
  WriteBytes(dir_ / "STRING/1", "Überschrieben");
  EXPECT_EQ(Dds(5), "overlaid picture");
  EXPECT_EQ(Dds(5, u"dds"), "overlaid picture");  // type names fold to upper case
  EXPECT_EQ(Dds(107), "another scene document");  // the table has no 107
  // An empty file answers with zero bytes in place of the table's RCDATA 63.
  EXPECT_EQ(Dds(63, RT_RCDATA), "");
  EXPECT_EQ(Dds(7, MAKEINTRESOURCEW(300)), "three hundred");
  EXPECT_EQ(Dds(5, RT_RCDATA), "effect five");  // no file: the embedded resource
  WCHAR text[32];
  // 13 UTF-16 units, since the umlaut is a single unit.
  EXPECT_EQ(LoadStringW(nullptr, 1, text, 32), 13);
  EXPECT_EQ(std::u16string(text), u"Überschrieben");
}

TEST_F(Overlay, AChangedFileIsReadAgainAndEarlierBytesStayValid) {
  WriteBytes(dir_ / "DDS/5", "first");
  HRSRC h = FindResourceW(nullptr, MAKEINTRESOURCEW(5), u"DDS");
  ASSERT_NE(h, nullptr);
  const char* first = static_cast<const char*>(LockResource(LoadResource(nullptr, h)));
  EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(5), u"DDS"), h);  // unchanged: same record
  WriteBytes(dir_ / "DDS/5", "second, longer");
  EXPECT_EQ(Dds(5), "second, longer");
  // The bytes handed out for the first read stay readable after the file is rewritten.
  EXPECT_EQ(std::string(first, 5), "first");
  std::filesystem::remove(dir_ / "DDS/5");
  // Once the file is gone, the embedded resource answers again.
  EXPECT_EQ(Dds(5), std::string("PNGish\0\1\2\xff", 10));
}

TEST_F(Overlay, OnlyTheProgramIsOverlaidAndOnlyPlainFilesCount) {
  std::filesystem::create_directories(dir_ / "DDS/6");  // a directory, not a file
  EXPECT_EQ(Dds(6), "<none>");
  // Type names that could leave the directory are never used as paths.
  WriteBytes(dir_ / "x", "escaped");
  for (LPCWSTR type : {u"..", u".", u"../DDS", u"A/B", u"a\\b", u"", u"sp ace"})
    EXPECT_FALSE(ResourceOverlayTypeName(type)) << *ResourceOverlayTypeName(type);
  EXPECT_EQ(ResourceOverlayTypeName(RT_STRING).value_or(""), "STRING");
  EXPECT_EQ(ResourceOverlayTypeName(MAKEINTRESOURCEW(77)).value_or(""), "#77");
  // "#10" is RT_RCDATA's number, so it folds to the same directory name as RT_RCDATA.
  EXPECT_EQ(ResourceOverlayTypeName(u"#10").value_or(""), "RCDATA");

  ScopedEnv modules("SCENEWEAVER_MODULES", SW_BINARY_DIR "/tests/fixture_modules");
  ForgetLoadedModules();
  WriteBytes(dir_ / "DDS/5", "overlaid picture");
  HMODULE m = LoadLibraryW(u"fixture_res.dll");
  ASSERT_NE(m, nullptr);
  HRSRC h = FindResourceW(m, MAKEINTRESOURCEW(5), u"DDS");
  ASSERT_NE(h, nullptr);
  // Ten bytes, the fixture module's own DDS 5, not the 16-byte overlay file: modules are never
  // overlaid.
  EXPECT_EQ(SizeofResource(m, h), 10u);
  ForgetLoadedModules();
}

}  // namespace
