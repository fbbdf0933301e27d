/*
 * Tests the notification and undo machinery of media parameters. Each parameter keeps an ordered
 * observer list, and for MediaParamT the first entry is its undo controller. Set tells every
 * observer but the changer, in list order, while SetRaw stores silently. The controller's
 * Checkpoint, Undo and Redo exchange values with a bounded history and announce restores with the
 * controller itself as the source.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/MediaColor.h"
#include "document/MediaControl.h"
#include "document/MediaParamT.h"
#include "platform/d3dx9/d3dx9math.h"

namespace {

// Records every OnChanged as "<name>:<source name or ->" in a shared log.
class Recorder : public MediaControlT<MediaParam> {
 public:
  Recorder(MediaParam* p, std::string name, std::vector<std::string>* log)
      : MediaControlT<MediaParam>(p), name_(std::move(name)), log_(log) {}
  void OnChanged(MediaControl* source) override {
    // The source name is logged only when the source is another Recorder; any other source shows
    // as other and a null source as a dash.
    const auto* r = dynamic_cast<Recorder*>(source);
    log_->push_back(name_ + ":" + (r ? r->name_ : source ? "other" : "-"));
  }

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

using Log = std::vector<std::string>;

TEST(MediaParamNotify, RegistrationOrderSkipsTheChanger) {
  MediaParamT<int> p(1);
  Log log;
  Recorder a(&p, "a", &log), b(&p, "b", &log), c(&p, "c", &log);

  EXPECT_TRUE(p.Set(2, &b));
  // b changed the value, so only a and c are told, in the order they registered.
  EXPECT_EQ(log, (Log{"a:b", "c:b"}));
  EXPECT_EQ(p.undo().current(), 2);  // the controller (first observer) was told too

  log.clear();
  EXPECT_TRUE(p.Set(3));
  EXPECT_EQ(log, (Log{"a:-", "b:-", "c:-"}));
}

TEST(MediaParamNotify, EqualValueAndRawStoreAnnounceNothing) {
  MediaParamT<D3DXVECTOR3> v(D3DXVECTOR3(1, 2, 3));
  Log log;
  Recorder a(&v, "a", &log);
  EXPECT_FALSE(v.Set(D3DXVECTOR3(1, 2, 3)));
  v.SetRaw(D3DXVECTOR3(4, 5, 6));
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(v.Get(), D3DXVECTOR3(4, 5, 6));
  // The raw value is what the next checkpoint records.
  EXPECT_EQ(v.undo().current(), D3DXVECTOR3(4, 5, 6));

  // MediaParamTB also compares by value, so an equal POINT returns false and announces nothing.
  MediaParamTB<POINT> pt(POINT{3, 4});
  Recorder b(&pt, "b", &log);
  EXPECT_FALSE(pt.Set(POINT{3, 4}));
  EXPECT_TRUE(pt.Set(POINT{3, 5}));
  EXPECT_EQ(log, (Log{"b:-"}));
}

TEST(MediaParamNotify, ObserverRemovedDuringNotificationIsNotCalled) {
  MediaParamTB<int> p(0);
  Log log;
  std::unique_ptr<Recorder> victim;
  struct Killer : MediaControlT<MediaParam> {
    using MediaControlT::MediaControlT;
    std::unique_ptr<Recorder>* target = nullptr;
    // Deleting the victim mid-notification removes it from the list the parameter is walking.
    void OnChanged(MediaControl*) override { target->reset(); }
  } killer(&p);
  killer.target = &victim;
  victim = std::make_unique<Recorder>(&p, "v", &log);
  p.Set(1);
  EXPECT_TRUE(log.empty());
  // MediaParamTB has no undo controller, so only the killer remains.
  EXPECT_EQ(p.Observers().size(), 1u);
}

TEST(MediaParamT, NewParameterHasOnlyItsUndoController) {
  MediaParamT<unsigned int> p(7);
  ASSERT_EQ(p.Observers().size(), 1u);
  EXPECT_EQ(p.Observers()[0], &p.undo());
  EXPECT_EQ(p.undo().current(), 7u);
  EXPECT_TRUE(p.undo().history().Entries().empty());
  EXPECT_EQ(MediaParamT<D3DXVECTOR3>().Get(), D3DXVECTOR3(0, 0, 0));
}

TEST(MediaParamT, CopyTakesTheValueOnly) {
  MediaParamT<int> a(5);
  Log log;
  Recorder r(&a, "r", &log);
  a.undo().Checkpoint();
  MediaParamT<int> b(a);
  EXPECT_EQ(b.Get(), 5);
  ASSERT_EQ(b.Observers().size(), 1u);
  EXPECT_EQ(b.Observers()[0], &b.undo());
  // Neither the observers nor the history come along with the value.
  EXPECT_TRUE(b.undo().history().Entries().empty());
  b.Set(6);
  EXPECT_TRUE(log.empty());

  MediaColor c(0x00332211u);
  MediaColor d(c);
  EXPECT_EQ(d.Get(), 0x00332211u);
  // The given alpha fills the top byte and the low and third bytes trade places: 0x00332211
  // becomes 0x80112233.
  EXPECT_EQ(d.ToD3DColor(0x80), 0x80112233u);
}

TEST(MediaParamLifetime, EitherSideMayDieFirst) {
  Log log;
  // A null parameter is allowed and leaves the control detached.
  auto observer = std::make_unique<Recorder>(nullptr, "x", &log);
  {
    MediaParamT<int> p;
    auto early = std::make_unique<Recorder>(&p, "early", &log);
    observer = std::make_unique<Recorder>(&p, "late", &log);
    early.reset();  // observer first: it leaves the list
    ASSERT_EQ(p.Observers().size(), 2u);
    // The list is now the undo controller followed by late.
    EXPECT_EQ(p.Observers()[1], observer.get());
  }
  // parameter first: the observer is detached and stays valid
  EXPECT_EQ(observer->param(), nullptr);
  observer.reset();
  EXPECT_TRUE(log.empty());
}

// Undo histories -----------------------------------------------------------------------

struct UndoFixture : ::testing::Test {
  MediaParamT<int> p{10};
  Log log;
  Recorder watcher{&p, "w", &log};
  // Undo and Redo name the controller as the source, which Recorder logs as other.
  const char* kFromUndo = "w:other";  // the controller is the source
};

TEST_F(UndoFixture, UndoRestoresAndTellsOthersOnceThenStopsAtTheOldest) {
  p.undo().Checkpoint();  // A = 10
  p.Set(20);              // B
  log.clear();
  p.undo().Undo();
  EXPECT_EQ(p.Get(), 10);
  EXPECT_EQ(log, (Log{kFromUndo}));
  log.clear();
  p.undo().Undo();  // nothing older
  EXPECT_EQ(p.Get(), 10);
  EXPECT_TRUE(log.empty());
  p.undo().Redo();
  EXPECT_EQ(p.Get(), 20);
  EXPECT_EQ(log, (Log{kFromUndo}));
}

TEST_F(UndoFixture, WalksSeveralStepsBothWays) {
  for (int v : {11, 12, 13}) {
    p.undo().Checkpoint();
    p.Set(v);
  }
  std::vector<int> seen;
  // Undo puts the current value into the history in place of the restored one, which is how Redo
  // can reach 13 even though 13 was never checkpointed.
  for (int i = 0; i < 4; ++i) { p.undo().Undo(); seen.push_back(p.Get()); }
  for (int i = 0; i < 4; ++i) { p.undo().Redo(); seen.push_back(p.Get()); }
  EXPECT_EQ(seen, (std::vector<int>{12, 11, 10, 10, 11, 12, 13, 13}));
}

TEST_F(UndoFixture, CheckpointAfterUndoDropsTheUndoneEntry) {
  p.undo().Checkpoint();  // [10]
  p.Set(20);
  p.undo().Undo();  // value 10, history [20], cursor at the end
  p.undo().Checkpoint();
  // The undone 20 is discarded before the current 10 is recorded, leaving one entry with the
  // cursor on it.
  EXPECT_EQ(p.undo().history().Entries(), (std::deque<int>{10}));
  EXPECT_EQ(p.undo().history().Cursor(), 0u);
  log.clear();
  p.undo().Redo();  // right after a checkpoint: nothing to redo
  EXPECT_EQ(p.Get(), 10);
  EXPECT_TRUE(log.empty());
}

TEST_F(UndoFixture, KeepsTwentyEntriesDroppingTheOldest) {
  for (int i = 0; i < 21; ++i) {
    p.SetRaw(100 + i);
    p.undo().Checkpoint();
  }
  const auto& e = p.undo().history().Entries();
  ASSERT_EQ(e.size(), 20u);
  // The newest checkpoint sits at the front; the twenty-first pushes the oldest off the back.
  EXPECT_EQ(e.front(), 120);
  EXPECT_EQ(e.back(), 101);  // 100 is gone
}

TEST(UndoCtrlT, VectorWriteBackComparesComponents) {
  MediaParamT<D3DXVECTOR3> v(D3DXVECTOR3(1, 2, 3));
  Log log;
  Recorder r(&v, "r", &log);
  v.undo().Checkpoint();
  v.Set(D3DXVECTOR3(1, 2, 4));
  v.undo().Undo();
  EXPECT_EQ(v.Get(), D3DXVECTOR3(1, 2, 3));
  // Only z differs, yet the write-back still sees a change and announces it.
  EXPECT_EQ(log, (Log{"r:-", "r:other"}));
}

TEST(UndoCtrlT, DetachedControllerStillStepsWithoutWritingBack) {
  auto* p = new MediaParamTB<int>(3);
  UndoCtrlT<int> undo(p);
  undo.Checkpoint();
  delete p;  // detaches the controller
  EXPECT_EQ(undo.param(), nullptr);
  undo.Undo();
  undo.Redo();
  // With no parameter to write to, the steps only move values inside the controller; the single
  // checkpoint held 3, so current stays 3.
  EXPECT_EQ(undo.current(), 3);
}

}  // namespace
