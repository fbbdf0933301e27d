/*
 * Tests DS_FileLink3 file links: their path-and-stamp keys, the stamp each constructor picks,
 * extension parsing, the byte record, the save hook and observer handling. SetKey tells a link's
 * observers only when the key changes, and destroying the link detaches them. DS_ImageFileLink
 * puts an undo controller first on that list, which exchanges whole keys with a history of at most
 * twenty.
 */
#include <gtest/gtest.h>
#include <sys/time.h>

#include <cstdio>
#include <fstream>

#include "document/DS_HLSLEffectFile.h"
#include "document/DS_IOF_R.h"
#include "document/DS_IOF_W.h"
#include "document/DS_ImageFileLink.h"
#include "document/DS_MeshFile.h"
#include "document/DocResource.h"
#include "document/DocumentError.h"
#include "document/FileLinkCounter.h"
#include "document/MediaControl.h"
#include "platform/win32/text.h"

namespace {

struct Spy : MediaControl {
  std::vector<MediaControl*> sources;
  int detached = 0;
  // Records each source so tests can check who announced a change; Detach is counted to see the
  // link's end.
  void OnChanged(MediaControl* source) override { sources.push_back(source); }
  void Detach() override { ++detached; }
};

std::vector<std::uint8_t> Written(const DS_FileLink3& link) {
  DS_IOF_W w;
  DS_FileLink3::Write(w, link);
  return w.bytes();
}

TEST(FileLink, IdentityIsExactPathAndStamp) {
  DS_FileLink3 read;
  const auto bytes = Written(DS_FileLink3(FileKey{u"common_res.dll", 7}));
  ResourceBuffer buffer(bytes.data(), bytes.size());
  DS_IOF_R<ResourceBuffer> in(&buffer);
  DS_FileLink3::Read(in, read);
  // Equality needs the same path, case included, and the same stamp.
  EXPECT_EQ(read.GetKey(), DS_FileLink3(7, u"common_res.dll").GetKey());
  EXPECT_NE(read.GetKey(), DS_FileLink3(7, u"Common_res.dll").GetKey());
  EXPECT_NE(read.GetKey(), DS_FileLink3(8, u"common_res.dll").GetKey());

  // Paths order first (a proper prefix first, units unsigned), then stamps as signed.
  EXPECT_LT((FileKey{u"a", 5}), (FileKey{u"ab", -9}));
  EXPECT_LT((FileKey{u"a", -1}), (FileKey{u"a", 0}));
  // 0xE9 is above 'z' as an unsigned code unit, so the accented path sorts last.
  EXPECT_LT((FileKey{u"z", 0}), (FileKey{u"\xE9", 0}));
}

TEST(FileLink, StampsFromEachConstructor) {
  EXPECT_EQ(DS_FileLink3(-1, u"m.dll").GetStamp(), -1);
  EXPECT_EQ(DS_FileLink3().GetStamp(), 0);
  EXPECT_EQ(DS_FileLink3().GetPath(), u"");

  DocResource withId(0xFFFFFFFFu, u"mod.dll");
  withId.name = u"ignored";
  const DS_FileLink3 fromId(withId);
  // The resource id is widened as unsigned, so all ones gives 4294967295, not -1; the resource's
  // name plays no part.
  EXPECT_EQ(fromId.GetStamp(), 4294967295LL);
  EXPECT_EQ(fromId.GetPath(), u"mod.dll");

  ResetFileLinkCounterForTesting();
  DocResource embedded(u"C:\\art\\leaf.png");
  const DS_FileLink3 first(embedded), second(embedded);
  // A link built from a resource path alone takes its stamp from a shared counter that the reset
  // starts at 0: the first link gets 0 and the second 1.
  EXPECT_EQ(first.GetKey(), (FileKey{u"C:\\art\\leaf.png", 0}));
  EXPECT_EQ(second.GetStamp(), 1);
  // Reset again so the counter does not leak into later tests.
  ResetFileLinkCounterForTesting();
}

TEST(FileLink, APathIsStampedWithItsLastWriteTime) {
  const std::string path = ::testing::TempDir() + "/filelink_stamp.png";
  std::ofstream(path) << "x";
  const timeval times[2] = {{1000, 0}, {1234567890, 0}};
  // The second timeval is the modification time, and the stamp should be its seconds.
  ASSERT_EQ(utimes(path.c_str(), times), 0);
  EXPECT_EQ(DS_FileLink3(Utf8ToUtf16(path)).GetStamp(), 1234567890);
  std::remove(path.c_str());
  // A removed or missing file gives stamp 0.
  EXPECT_EQ(DS_FileLink3(Utf8ToUtf16(path)).GetStamp(), 0);
  EXPECT_EQ(DS_FileLink3(u"C:\\no\\such.png").GetStamp(), 0);
}

TEST(FileLink, ExtensionIsLowerCasedFromTheLastDot) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"C:\\pics\\Leaf.PNG", u".png"}, {u"a.b.JPg", u".jpg"}, {u"noext", u""},
      {u"trailing.", u"."},             {u"common_res.DLL", u".dll"}, {u".\xC9X", u".\xC9x"},
  };
  // Characters after the last dot are lower-cased, É included; a path with no dot gives an empty
  // extension.
  for (const auto& [path, ext] : cases) EXPECT_EQ(DS_FileLink3(FileKey{path, 0}).GetExtension(), ext);
}

TEST(FileLink, RecordRoundTripsAndAnEmptyPathReadsEmpty) {
  DS_FileLink3 link(FileKey{u"x.fx", -5});
  const auto bytes = Written(link);
  // The path string comes first, then the stamp as eight bytes, low byte first: -5 gives FB
  // followed by seven FF.
  const std::vector<std::uint8_t> expected = {0xFF, 0xFE, 0xFF, 4, 'x', 0, '.', 0, 'f', 0, 'x', 0,
                                             0xFB, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(bytes, expected);

  const auto empty = Written(DS_FileLink3(FileKey{u"", 3}));
  ResourceBuffer buffer(empty.data(), empty.size());
  DS_IOF_R<ResourceBuffer> in(&buffer);
  Spy spy;
  link.AddObserver(&spy);
  DS_FileLink3::Read(in, link);
  EXPECT_EQ(link.GetKey(), (FileKey{u"", 3}));
  // Read stores the new key without announcing it.
  EXPECT_TRUE(spy.sources.empty());
  link.RemoveObserver(&spy);

  ResourceBuffer cut(bytes.data(), bytes.size() - 1);
  DS_IOF_R<ResourceBuffer> shortIn(&cut);
  DS_MeshFile mesh(FileKey{u"keep", 1});
  // The data is one byte short of the stamp, so Read throws and the mesh keeps its key.
  EXPECT_THROW(DS_FileLink3::Read(shortIn, mesh), DocumentError);
  EXPECT_EQ(mesh.GetKey(), (FileKey{u"keep", 1}));
}

// Filled by the save hook; it is global because the hook is a lambda without captures.
std::vector<FileKey> savedKeys;
TEST(FileLink, WritingALinkWithAPathRegistersItForSaving) {
  savedKeys.clear();
  SetFileLinkSaveHook([](const FileKey& key) { savedKeys.push_back(key); });
  Written(DS_HLSLEffectFile(76, u"common_res.dll"));
  // An empty path is not registered.
  Written(DS_FileLink3());
  // Clear the hook so later tests write without it.
  SetFileLinkSaveHook(nullptr);
  EXPECT_EQ(savedKeys, (std::vector<FileKey>{{u"common_res.dll", 76}}));
}

TEST(FileLink, CopiesTakeTheKeyOnlyAndObserversAreDetachedAtDestruction) {
  Spy spy;
  {
    DS_FileLink3 link(5, u"a.dll");
    link.AddObserver(&spy);
    DS_MeshFile copy(link);
    EXPECT_EQ(copy.GetKey(), link.GetKey());
    EXPECT_TRUE(copy.Observers().empty());
    link.SetKey(FileKey{u"a.dll", 5});  // equal: nobody is told
    link.SetKey(FileKey{u"b.dll", 5});
    EXPECT_EQ(spy.sources.size(), 1u);
  }
  // Destroying the link called Detach on the spy.
  EXPECT_EQ(spy.detached, 1);
}

class ImageLinkUndo : public ::testing::Test {
 protected:
  void SetUp() override { link.AddObserver(&spy); }
  Spy spy;  // outlives the link, which detaches it
  DS_ImageFileLink link{DS_FileLink3(FileKey{u"A", 1})};
};

TEST_F(ImageLinkUndo, TheControllerIsTheFirstObserverAndTracksTheKey) {
  ASSERT_EQ(link.Observers().size(), 2u);
  EXPECT_EQ(link.Observers()[0], &link.undo());
  EXPECT_EQ(link.undo().current(), (FileKey{u"A", 1}));
  EXPECT_TRUE(link.undo().history().Entries().empty());
  // A copy gets its own controller, bound to the copy, and no spy.
  DS_ImageFileLink copy(link);
  EXPECT_EQ(copy.Observers().size(), 1u);
  EXPECT_EQ(copy.undo().link(), &copy);
  EXPECT_EQ(copy.undo().current(), (FileKey{u"A", 1}));
}

TEST_F(ImageLinkUndo, UndoAndRedoExchangeWholeKeys) {
  link.undo().Checkpoint();
  link.SetKey(FileKey{u"B", 2});
  EXPECT_EQ(link.undo().current(), (FileKey{u"B", 2}));
  spy.sources.clear();
  link.undo().Undo();
  EXPECT_EQ(link.GetKey(), (FileKey{u"A", 1}));
  // The controller announces the restored key with itself as the source.
  EXPECT_EQ(spy.sources, std::vector<MediaControl*>{&link.undo()});
  link.undo().Redo();
  EXPECT_EQ(link.GetKey(), (FileKey{u"B", 2}));
  link.undo().Undo();
  link.undo().Checkpoint();  // drops the undone entry first
  // The undone B entry is dropped and the current A is recorded.
  EXPECT_EQ(link.undo().history().Entries(), std::deque<FileKey>{(FileKey{u"A", 1})});
}

TEST_F(ImageLinkUndo, AStepWithNoEntryStillRewritesAndNotifies) {
  // There is no checkpoint yet, but the step still writes the key back and tells the spy, unlike a
  // parameter's controller.
  link.undo().Undo();
  EXPECT_EQ(spy.sources.size(), 1u);
  EXPECT_EQ(link.GetKey(), (FileKey{u"A", 1}));
  link.undo().Checkpoint();
  link.undo().Redo();  // right after a checkpoint: nothing to redo, still told
  EXPECT_EQ(spy.sources.size(), 2u);
}

TEST_F(ImageLinkUndo, HistoryKeepsTwentyEntries) {
  for (int i = 0; i < 21; ++i) {
    link.SetKey(FileKey{u"p", i});
    link.undo().Checkpoint();
  }
  ASSERT_EQ(link.undo().history().Entries().size(), 20u);
  // Stamps 0 to 20 were checkpointed; 0, the oldest, was dropped, and the newest sits at the
  // front.
  EXPECT_EQ(link.undo().history().Entries().back().stamp, 1);
  EXPECT_EQ(link.undo().history().Entries().front().stamp, 20);
}

TEST_F(ImageLinkUndo, EditChangesNothingAndTellsNobody) {
  link.Edit(nullptr, nullptr);
  EXPECT_EQ(link.GetKey(), (FileKey{u"A", 1}));
  EXPECT_TRUE(spy.sources.empty());
}

}  // namespace
