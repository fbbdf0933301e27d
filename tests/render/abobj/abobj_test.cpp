/*
 * Checks the render-object base class against a counting description. Each object made through
 * CreateABObj holds a heap clone of the description that made it. The SharedRef wrapper deletes
 * that clone only when its last reference goes. The base forwards NotifyOwner and ActivateOwner to
 * whichever description it holds, and copes when it holds none.
 */
#include <gtest/gtest.h>

#include <memory>

#include "document/DS_ABObj_Constructor.h"
#include "document/SharedRef.h"
#include "render/DS_ABObj.h"

namespace {

// Lives outside the descriptions so the test can still read the tallies after they are gone; the
// original and every clone point at the same instance.
struct Counters {
  int destroyed = 0;
  int activated = 0;
  DS_ABObj* reportedBy = nullptr;
};

// A description that counts what happens to it and makes a Probe holding its clone.
struct ProbeDescription : DS_ABObj_Constructor {
  explicit ProbeDescription(Counters* c) : counters(c) {}
  // The defaulted copy keeps the same counters pointer, which is how the clone's destruction
  // reaches the test's tally.
  ProbeDescription(const ProbeDescription&) = default;
  ~ProbeDescription() override { ++counters->destroyed; }
  std::unique_ptr<DS_ABObj> CreateABObj() override;
  void OnActivate() override { ++counters->activated; }
  int OnObjectEvent(DS_ABObj* object) override {
    counters->reportedBy = object;
    // A marker value the test expects NotifyOwner to hand back unchanged.
    return 7;
  }
  Counters* counters;
};

// A render object that overrides only what the base leaves pure.
struct Probe : DS_ABObj {
  using DS_ABObj::DS_ABObj;
  void Render(DS_2D_Light&) override {}
  void RenderHandles(DS_2D_Light&, int) override {}
  void Update(float) override {}
  void Activate() override {}
};

std::unique_ptr<DS_ABObj> ProbeDescription::CreateABObj() {
  // The Probe gets a fresh heap copy, not this, so the object never points at the caller's stack
  // description.
  return std::make_unique<Probe>(new ProbeDescription(*this));
}

TEST(DS_ABObj, OwnsTheCloneOfItsDescriptionAndDeletesItOnce) {
  Counters counters;
  {
    ProbeDescription original(&counters);
    // release gives the raw pointer to SharedRef, which from here decides when the object and its
    // clone die.
    SharedRef<DS_ABObj> first(original.CreateABObj().release());
    SharedRef<DS_ABObj> second(first);
    ASSERT_NE(first->description, nullptr);
    EXPECT_NE(first->description, &original);
    // One reference is still held by second, so the clone must survive: destroyed stays 0.
    first.Release();
    EXPECT_EQ(counters.destroyed, 0);
    second.Release();
    EXPECT_EQ(counters.destroyed, 1);
  }
  // One count from the clone, deleted with the last reference, and one when original leaves scope.
  EXPECT_EQ(counters.destroyed, 2);  // the original went on its own
}

TEST(DS_ABObj, BaseDefaultsAnswerNoAndReportToTheDescription) {
  Counters counters;
  ProbeDescription original(&counters);
  auto object = original.CreateABObj();
  EXPECT_FALSE(object->NeedsSceneTexture());
  EXPECT_FALSE(object->HitTest(0.5f, 0.5f));
  object->SetActive(true);
  object->Trigger(1);
  EXPECT_EQ(object->NotifyOwner(), 7);
  EXPECT_EQ(counters.reportedBy, object.get());
  object->ActivateOwner();
  object->ActivateOwner();
  EXPECT_EQ(counters.activated, 2);
}

TEST(DS_ABObj, WithoutADescriptionActivatesReportsAndDestroysSafely) {
  // A null description: ActivateOwner must do nothing and NotifyOwner must fall back to 0.
  auto object = std::make_unique<Probe>(nullptr);
  object->ActivateOwner();
  EXPECT_EQ(object->NotifyOwner(), 0);
  object.reset();
}

}  // namespace
