#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "document/DS_IOF_R.h"
#include "document/DS_IOF_W.h"
#include "document/ObjectRegistries.h"
#include "document/ResourceBuffer.h"

namespace {

// The classes each family's registry holds; extended as the classes are written.
TEST(ObjectRegistries, ListEveryRegisteredName) {
  EXPECT_EQ(GetLightReaderRegistry().Names(), std::vector<std::u16string>{u"DS_2D_Light"});
  EXPECT_EQ(GetSlideReaderRegistry().Names(), std::vector<std::u16string>{u"DS_SlideContainer"});
  EXPECT_EQ(GetConstructorReaderRegistry().Names(), std::vector<std::u16string>{});
  EXPECT_EQ(&GetConstructorReaderRegistry(), &GetConstructorReaderRegistry());
}

TEST(ObjectRegistries, ReadObjectByClassNameReadsTheHeader) {
  DS_IOF_W w;
  w.WriteString(u"DS_NoSuchConstructor");
  w.WriteInt(2);
  std::vector<std::uint8_t> bytes = w.bytes();
  ResourceBuffer buffer(bytes.data(), bytes.size());
  DS_IOF_R<ResourceBuffer> in(&buffer);
  EXPECT_EQ(ReadObjectByClassName(in), nullptr);
  EXPECT_EQ(buffer.Remaining(), 0u);
}

}  // namespace
