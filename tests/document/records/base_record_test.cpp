/*
 * Tests the base record of DS_ABObj_Constructor objects and the reference-counted SharedRef. The
 * record is the class name, an integer and the object's name. Reading accepts any header string
 * and keeps the old name when the stored one is empty. SharedRef copies share one count, and the
 * last release deletes the object.
 */
#include <gtest/gtest.h>

#include "document/DS_ABObj_Constructor.h"
#include "document/DS_IOF_R.h"
#include "document/DS_IOF_W.h"
#include "document/SharedRef.h"

namespace {

struct Plain : DS_ABObj_Constructor {
  // A minimal concrete subclass, so the base record can be tested alone.
  std::unique_ptr<DS_ABObj> CreateABObj() override { return nullptr; }
};

TEST(DS_ABObj_Constructor, BaseRecordIsByteExact) {
  Plain p;
  p.name = u"Ab";
  DS_IOF_W w;
  p.Write(w);
  std::vector<std::uint8_t> expected = {0xFF, 0xFE, 0xFF, 20};
  // The class name is written as UTF-16 units, each as two bytes, low byte first.
  for (char16_t c : std::u16string(u"DS_ABObj_Constructor")) expected.insert(expected.end(), {std::uint8_t(c), 0});
  expected.insert(expected.end(), {1, 0, 0, 0, 0xFF, 0xFE, 0xFF, 2, 'A', 0, 'b', 0});
  EXPECT_EQ(w.bytes(), expected);
}

TEST(DS_ABObj_Constructor, AnyHeaderIsAcceptedAndAnEmptyNameKeepsTheOld) {
  DS_IOF_W w;
  w.WriteString(u"SomethingElse");
  w.WriteInt(7);
  w.WriteString(u"named");
  w.WriteString(u"X");
  w.WriteInt(1);
  w.WriteString(u"");
  ResourceBuffer buffer(w.bytes().data(), w.bytes().size());
  DS_IOF_R<ResourceBuffer> in(&buffer);
  Plain p;
  // Reads the first record's header, integer and name; the second record's name is empty.
  p.ReadRecord(in);
  EXPECT_EQ(p.name, u"named");
  p.ReadRecord(in);
  EXPECT_EQ(p.name, u"named");
  EXPECT_EQ(buffer.Remaining(), 0u);

  p.flag = 0;
  Plain copy(p);
  EXPECT_EQ(copy.flag, 0);
  EXPECT_EQ(copy.name, u"named");
  EXPECT_EQ(Plain().flag, 1);
  EXPECT_EQ(copy.OnObjectEvent(nullptr), 0);
}

struct Counted {
  explicit Counted(int* deaths) : deaths_(deaths) {}
  // Virtual, so deleting through SharedRef<Counted> reaches the DerivedCounted destructor.
  virtual ~Counted() { ++*deaths_; }
  int* deaths_;
};
struct DerivedCounted : Counted {
  using Counted::Counted;
};

TEST(SharedRef, TheLastReleaseDeletesTheObject) {
  int deaths = 0;
  SharedRef<Counted> first(new DerivedCounted(&deaths));
  SharedRef<Counted> second(first);
  EXPECT_EQ(first.count(), 2);
  first.Release();
  EXPECT_TRUE(first.IsNull());
  EXPECT_EQ(second.count(), 1);
  EXPECT_EQ(deaths, 0);
  second.Release();
  EXPECT_TRUE(second.IsNull());
  EXPECT_EQ(deaths, 1);
  second.Release();  // releasing a null reference does nothing
  EXPECT_EQ(deaths, 1);
}

TEST(SharedRef, ContainersAndAssignmentKeepTheCountRight) {
  int deaths = 0;
  {
    std::vector<SharedRef<Counted>> list;
    for (int i = 0; i < 10; ++i) list.push_back(SharedRef<Counted>(new Counted(&deaths)));  // regrowth copies
    SharedRef<Counted> extra = list[3];
    // list[4] held the only reference to its object, so the assignment deletes it.
    list[4] = list[3];  // drops the fifth object
    EXPECT_EQ(deaths, 1);
    // list[3], list[4] and extra now share one count.
    EXPECT_EQ(extra.count(), 3);
    // Self-assignment leaves the count unchanged.
    list[3] = list[3];
    EXPECT_EQ(extra.count(), 3);
    SharedRef<Counted> nothing(nullptr);  // a null object still has its block
    EXPECT_FALSE(nothing);
    EXPECT_EQ(nothing.count(), 1);
  }
  EXPECT_EQ(deaths, 10);
}

}  // namespace
