/*
 * Tests how controls built by a ControlHolder hook into a parameter's observer list, and how the
 * end of either side is handled. A DS_FunLightCtrl calls an owner method with the parameter's
 * value, while the holder's second kind of control calls one with no value. The holder deletes the
 * controls it made, which takes them off the list.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "document/ControlHolder.h"
#include "document/DS_FunLightCtrl.h"
#include "document/MediaParamT.h"

namespace {

struct Owner {
  std::vector<unsigned> counts;
  int reloads = 0;
  void OnCountChanged(unsigned v) { counts.push_back(v); }
  void Reload() { ++reloads; }
};

TEST(DS_FunLightCtrl, PassesTheValueOrNothing) {
  MediaParamT<unsigned int> count(3);
  Owner owner;
  {
    ControlHolder holder(&owner);
    auto* withValue = holder.Make<DS_FunLightCtrl<unsigned int, Owner>>(&count, &Owner::OnCountChanged, &owner);
    holder.AttachFunCtrl2(count, &owner, &Owner::Reload);
    ASSERT_EQ(count.Observers().size(), 3u);  // undo, then the two in attachment order
    EXPECT_EQ(count.Observers()[1], withValue);

    withValue->OnChanged(nullptr);  // an owner's "call it once at once"
    count.Set(9);
    // This equals the stored value, so no observer runs and counts gets no second 9.
    count.Set(9);
    EXPECT_EQ(owner.counts, (std::vector<unsigned>{3, 9}));
    EXPECT_EQ(owner.reloads, 1);
  }
  // The holder deleted its controls, which left the parameter's list.
  ASSERT_EQ(count.Observers().size(), 1u);
  count.Set(10);
  EXPECT_EQ(owner.reloads, 1);
}

TEST(DS_FunLightCtrl, ParameterDyingFirstLeavesADetachedObserver) {
  struct IntOwner {
    int last = 0;
    void On(int v) { last = v; }
  } owner;
  std::unique_ptr<DS_FunLightCtrl<int, IntOwner>> ctrl;
  MediaParamT<int> survivor(4);
  {
    MediaParamT<int> p(1);
    ctrl = std::make_unique<DS_FunLightCtrl<int, IntOwner>>(&p, &IntOwner::On, &owner);
    // An observer of another parameter must not be disturbed by p's end.
    MediaParamT<int> other(p);
    EXPECT_EQ(other.Observers().size(), 1u);
  }
  EXPECT_EQ(ctrl->param(), nullptr);
  ctrl->OnChanged(nullptr);  // detached: nothing to read, nothing called
  EXPECT_EQ(owner.last, 0);
  ctrl.reset();
  // Resetting the detached control leaves an unrelated parameter's list alone.
  EXPECT_EQ(survivor.Observers().size(), 1u);
}

TEST(ControlHolder, DeletesControlsThenAnOwnedOwner) {
  // Static because the local Probe's destructor cannot capture a local; cleared so that reruns
  // start empty.
  static std::vector<int> order;
  order.clear();
  struct Probe : MediaControl {
    int id;
    explicit Probe(int i) : id(i) {}
    ~Probe() override { order.push_back(id); }
    void OnChanged(MediaControl*) override {}
  };
  struct OwnedThing {
    ~OwnedThing() { order.push_back(99); }
  };
  {
    ControlHolder holder;
    holder.TakeOwner(std::make_unique<OwnedThing>());
    EXPECT_TRUE(holder.ownsOwner());
    holder.Make<Probe>(1);
    holder.Make<Probe>(2);
  }
  EXPECT_EQ(order, (std::vector<int>{1, 2, 99}));
}

}  // namespace
