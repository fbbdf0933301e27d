/*
 * Checks DocResource::LoadFromModule against a one-entry program resource table installed for each
 * test. A module that cannot be loaded falls back to the program's own resources, matched on the
 * id's low 16 bits. An id with no match fails and leaves the record's data as it was.
 */
#include <gtest/gtest.h>

#include "document/DocResource.h"
#include "platform/win32/resource_table.h"

namespace {

const BYTE kBytes[] = {'D', 'D', 'S', 0, 7};
const ResourceEntry kEntries[] = {{u"DDS", 0, 77, kBytes, sizeof kBytes}};
const ProgramResourceTable kTable = {kEntries, 1};

class LoadFromModuleTest : public ::testing::Test {
 protected:
  // SetProgramResources returns the table it replaced, and TearDown puts it back so that later
  // tests see the usual program resources.
  void SetUp() override { previous_ = SetProgramResources(&kTable); }
  void TearDown() override { SetProgramResources(previous_); }
  const ProgramResourceTable* previous_ = nullptr;
};

TEST_F(LoadFromModuleTest, AMissingModuleFallsBackToOurOwnResources) {
  // Only the low 16 bits name the resource.
  DocResource res(0x10000u + 77, u"no_such_module_anywhere.dll");
  res.name = u"keep";
  ASSERT_TRUE(res.LoadFromModule());
  EXPECT_EQ(res.data, (std::vector<std::uint8_t>{'D', 'D', 'S', 0, 7}));
  EXPECT_EQ(res.name, u"keep");
}

TEST_F(LoadFromModuleTest, AnUnknownIdLeavesTheRecordUnchanged) {
  DocResource res(78, u"no_such_module_anywhere.dll");
  const std::uint8_t old[] = {1};
  res.SetData(1, old);
  EXPECT_FALSE(res.LoadFromModule());
  EXPECT_EQ(res.data, std::vector<std::uint8_t>{1});
}

}  // namespace
