// Slides and the slide show without a device: records, the building of render objects
// and the calls that reach them as slides come and go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <algorithm>

#include "document/DS_DocResManager.h"
#include "document/DS_IOF_R.h"
#include "document/DS_IOF_W.h"
#include "document/DocumentError.h"
#include "document/TextureCache.h"
#include "slides/DS_2D_Light.h"
#include "slides/DS_SlideShow_Light.h"

namespace {

// Log shared by every fake, cleared in SetUp; the tests compare its order exactly.
std::vector<std::string> calls;

// Logs its deletion, Update and SetActive under its description's name; drawing does nothing.
class FakeObject : public DS_ABObj {
 public:
  using DS_ABObj::DS_ABObj;
  ~FakeObject() override { calls.push_back("delete " + Name()); }
  // Narrows each char16_t to char, which holds for the ASCII names used here.
  std::string Name() const { return std::string(description->name.begin(), description->name.end()); }
  void Render(DS_2D_Light&) override {}
  void RenderHandles(DS_2D_Light&, int) override {}
  void Update(float) override { calls.push_back("update " + Name()); }
  void Activate() override {}
  void SetActive(bool on) override { calls.push_back((on ? "on " : "off ") + Name()); }
};

// Written as class name "FakeConstructor", version 1, then the base record; SetUp registers that
// name so reading builds one back. ReadFields ignores the version.
class FakeConstructor : public DS_ABObj_Constructor {
 public:
  void ReadFields(DS_IOF_Virtual& stream, std::int32_t) { ReadRecord(stream); }
  void Write(DS_IOF_Virtual& stream) const override {
    stream.WriteString(u"FakeConstructor");
    stream.WriteInt(1);
    WriteRecord(stream);
  }
  // The object gets its own copy of the description, so it keeps its name after InstantiateObjects
  // empties the slide's description lists.
  std::unique_ptr<DS_ABObj> CreateABObj() override {
    auto* clone = new FakeConstructor(*this);
    return std::make_unique<FakeObject>(clone);
  }
  // Slide Activate with no light reaches these, giving the "activate" entries.
  void OnActivate() override { calls.push_back("activate " + std::string(name.begin(), name.end())); }
};

std::unique_ptr<DS_ABObj_Constructor> Fake(const char16_t* name) {
  auto description = std::make_unique<FakeConstructor>();
  description->name = name;
  return description;
}

// A slide with no light holding drawn objects a, b and sound object s, built.
DS_SlideContainer* BuiltSlide(const std::u16string& prefix, unsigned fadeIn, unsigned hold, unsigned fadeOut) {
  auto* slide = new DS_SlideContainer;
  slide->fadeIn.SetRaw(fadeIn);
  slide->hold.SetRaw(hold);
  slide->fadeOut.SetRaw(fadeOut);
  slide->descriptions.push_back(Fake((prefix + u"a").c_str()));
  slide->descriptions.push_back(Fake((prefix + u"b").c_str()));
  slide->soundDescriptions.push_back(Fake((prefix + u"s").c_str()));
  // Moves both description lists into objects and soundObjects, leaving the lists empty.
  slide->InstantiateObjects();
  return slide;
}

class SlideTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetConstructorReaderRegistry().Add<FakeConstructor>(u"FakeConstructor");
    calls.clear();
    // Reset in TearDown so no test leaves the global pointing at a destroyed manager.
    CurrentResourceManager = &manager_;
  }
  void TearDown() override { CurrentResourceManager = nullptr; }
  DS_DocResManager manager_;
};

TEST_F(SlideTest, InstantiateObjectsBuildsBothListsAndDropsDescriptions) {
  std::unique_ptr<DS_SlideContainer> slide(BuiltSlide(u"", 1, 10, 1));
  EXPECT_TRUE(slide->descriptions.empty());
  EXPECT_TRUE(slide->soundDescriptions.empty());
  ASSERT_EQ(slide->objects.size(), 2u);
  ASSERT_EQ(slide->soundObjects.size(), 1u);
  slide->Animate(1.0f);
  slide->Activate();  // no light: the objects' descriptions only
  slide->SetActive(true);
  // Drawn objects update before the sound object; activation reaches drawn objects through their
  // descriptions, the sound object through SetActive.
  EXPECT_EQ(calls, (std::vector<std::string>{"update a", "update b", "update s", "activate a", "activate b", "on s"}));
}

TEST_F(SlideTest, RecordRoundTripBeforeAndAfterBuilding) {
  DS_SlideContainer slide;
  slide.fadeIn.SetRaw(4);
  // Values near the type limits check that hold reads back unsigned and storedValue signed.
  slide.hold.SetRaw(0xFFFFFFF0u);
  slide.storedValue.SetRaw(-1);
  slide.name.SetRaw(u"evening");
  slide.light = SharedRef<DS_2D_Light>(new DS_2D_Light);
  slide.descriptions.push_back(Fake(u"a"));
  slide.soundDescriptions.push_back(Fake(u"s"));
  DS_IOF_W before;
  slide.WriteRecord(before);
  slide.InstantiateObjects();
  DS_IOF_W after;
  slide.WriteRecord(after);
  // The record is the same after building, though the description lists are by then empty.
  EXPECT_EQ(before.bytes(), after.bytes());

  ResourceBuffer buffer(before.bytes().data(), before.bytes().size());
  DS_IOF_R<ResourceBuffer> stream(&buffer);
  auto read = DS_SlideContainer::ReadByClassName(stream);
  ASSERT_TRUE(read);
  // Nothing is left over: the reader consumed exactly the record written.
  EXPECT_EQ(buffer.Remaining(), 0u);
  EXPECT_EQ(read->hold.Get(), 0xFFFFFFF0u);
  EXPECT_EQ(read->storedValue.Get(), -1);
  EXPECT_EQ(read->name.Get(), u"evening");
  EXPECT_TRUE(read->light);
  ASSERT_EQ(read->descriptions.size(), 1u);
  ASSERT_EQ(read->soundDescriptions.size(), 1u);
  EXPECT_EQ(read->soundDescriptions.front()->name, u"s");
}

TEST_F(SlideTest, VersionOneHasNoSoundListAndUnknownDescriptionsFail) {
  DS_SlideContainer slide;
  slide.light = SharedRef<DS_2D_Light>(new DS_2D_Light);
  slide.descriptions.push_back(Fake(u"a"));
  DS_IOF_W writer;
  slide.WriteRecord(writer);
  auto bytes = writer.TakeBytes();
  bytes.resize(bytes.size() - 4);  // drop the empty sound list
  bytes[4 + 34] = 1;               // version 2 -> 1, after the class name
  {
    ResourceBuffer buffer(bytes.data(), bytes.size());
    DS_IOF_R<ResourceBuffer> stream(&buffer);
    auto read = DS_SlideContainer::ReadByClassName(stream);
    EXPECT_EQ(buffer.Remaining(), 0u);
    EXPECT_EQ(read->descriptions.size(), 1u);
    EXPECT_TRUE(read->soundDescriptions.empty());
  }
  // The description's class name "FakeConstructor" misspelt: the slide cannot be read.
  const std::u16string fake = u"FakeConstructor";
  auto at = std::search(bytes.begin(), bytes.end(), reinterpret_cast<const std::uint8_t*>(fake.data()),
                        reinterpret_cast<const std::uint8_t*>(fake.data() + fake.size()));
  ASSERT_NE(at, bytes.end());
  *at = 'G';
  ResourceBuffer buffer(bytes.data(), bytes.size());
  DS_IOF_R<ResourceBuffer> stream(&buffer);
  // An unknown description class throws DocumentError rather than yielding a slide without it.
  EXPECT_THROW(DS_SlideContainer::ReadByClassName(stream), DocumentError);
}

TEST_F(SlideTest, ShowSwitchesSoundObjectsOnAndOffWithTheirSlides) {
  DS_SlideShow_Light show;
  show.slides.emplace_back(BuiltSlide(u"0", 1, 1, 1));
  show.slides.emplace_back(BuiltSlide(u"1", 0, 1, 0));
  calls.clear();
  show.Update(0.0f);  // slide 0 started at -1
  EXPECT_EQ(calls, (std::vector<std::string>{"activate 0a", "activate 0b", "on 0s", "update 0a", "update 0b",
                                             "update 0s"}));
  calls.clear();
  // At the switch the overlay stays fully black, as slide 0 ended at the end of its fade-out.
  show.Update(2.5f);  // e = 3.5 is past the 3 s of slide 0
  EXPECT_EQ(show.schedule().current(), 1u);
  EXPECT_FLOAT_EQ(show.OverlayAlpha(), 1.0f);
  // The old slide's sound goes off before the new slide activates, then the new slide's objects
  // update.
  EXPECT_EQ(calls, (std::vector<std::string>{"off 0s", "activate 1a", "activate 1b", "on 1s", "update 1a",
                                             "update 1b", "update 1s"}));
  show.Update(3.0f);
  // Slide 1 started at 2.5 with no fades, so at 3.0 the overlay is clear.
  EXPECT_EQ(show.OverlayAlpha(), 0.0f);  // slide 1 has no fades
  // Slide 1 lasts 1 s from 2.5, so 3.6 is past its end.
  show.Update(3.6f);                     // back to slide 0, at full black
  EXPECT_EQ(show.schedule().current(), 0u);
  EXPECT_EQ(show.OverlayAlpha(), 0.0f);  // the slide that ended had no fade-in
}

// A single slide's sound object is switched on once and never off, however many times its 3 s
// pass.
TEST_F(SlideTest, OneSlideIsNeverSwitchedOff) {
  DS_SlideShow_Light show;
  show.slides.emplace_back(BuiltSlide(u"", 1, 1, 1));
  for (float t : {0.0f, 5.0f, 50.0f}) show.Update(t);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "off s"), 0);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "on s"), 1);
  EXPECT_EQ(show.OverlayAlpha(), 0.0f);
  show.RestoreDeviceResources();  // no light: nothing to restore, nothing fails
}

// An empty show, a null entry in slides and a zero-length slide beside it all go through Update,
// Draw, SetPicturePosition and the device calls, each checked one returning 0.
TEST_F(SlideTest, NullSlideAndNoUpdateAreHarmless) {
  DS_SlideShow_Light show;
  EXPECT_EQ(show.Draw(), 0);
  EXPECT_EQ(show.RestoreDeviceResources(), 0);
  show.slides.emplace_back(nullptr);
  show.slides.emplace_back(BuiltSlide(u"", 0, 0, 0));
  show.Update(0.0f);
  show.Update(0.5f);
  EXPECT_EQ(show.Draw(), 0);
  show.SetPicturePosition(2);
  EXPECT_EQ(show.InvalidateDeviceResources(), 0);
}

}  // namespace
