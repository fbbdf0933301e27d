// The resource compiler's inputs and outputs: the manifest format and the archive
// writer, read back by the archive reader.
#include <gtest/gtest.h>

#include "platform/win32/module_archive.h"
#include "tools/rescomp/manifest.h"

namespace {

// Each manifest line gives a type, an id, and either a file path taken relative to the base or
// quoted inline text. A # followed by a number is a numeric type; any other # line is a comment.
// RCDATA maps to type 10 and STRING to type 6, while other words such as DDS, or lowercase icon,
// stay named types.
TEST(Manifest, ReadsFilesInlineTextAndTypes) {
  const std::string text =
      "# comment\n"
      "\n"
      "  DDS 107   scene/emberleaf.kvq  \n"
      "RCDATA 63 /abs/effect.fx\n"
      "#300 7 \"three\\thundred\"\n"
      "#comment without a number\n"
      "STRING 2101 \"Quote \\\"this\\\".  Back\\\\slash\\n\"\n"
      "icon 1 \"named type, not ICON\"\n";
  std::string error;
  const auto entries = rescomp::ParseManifest(text, "/base", &error);
  ASSERT_TRUE(entries) << error;
  // The eight lines give five entries, since comments and blank lines are skipped.
  ASSERT_EQ(entries->size(), 5u);
  const auto& e = *entries;
  EXPECT_EQ(e[0].typeName, "DDS");
  EXPECT_EQ(e[0].id, 107);
  EXPECT_EQ(e[0].file, "/base/scene/emberleaf.kvq");
  EXPECT_EQ(e[1].typeId, 10);
  EXPECT_EQ(e[1].file, "/abs/effect.fx");
  EXPECT_EQ(e[2].typeId, 300);
  EXPECT_EQ(e[2].text, "three\thundred");
  EXPECT_EQ(e[3].typeId, 6);
  EXPECT_EQ(e[3].text, "Quote \"this\".  Back\\slash\n");
  // line is the 1-based source line, counting comments and blank lines, so errors can point at it.
  EXPECT_EQ(e[3].line, 7);
  EXPECT_EQ(e[4].typeName, "icon");
}

// Each error starts with the 1-based line number. Ids must lie in 1..65535, and named types must
// be shorter than sixteen characters.
TEST(Manifest, RejectsBadLinesWithTheirNumber) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"DDS 0 x", "line 1: bad resource id '0' (1..65535)"},
      {"\nDDS 65536 x", "line 2: bad resource id '65536' (1..65535)"},
      {"DDS 5", "line 1: missing file or quoted text"},
      {"DDS 5 \"open", "line 1: inline text must be one quoted string"},
      {"DDS 5 \"a\"b\"", "line 1: unescaped '\"' inside inline text"},
      {"DDS 5 \"\\q\"", "line 1: unknown escape in inline text"},
      {"SIXTEEN_CHARS_XX 5 \"x\"", "line 1: bad resource type 'SIXTEEN_CHARS_XX'"},
      {"#0 5 \"x\"", "line 1: bad resource type '#0'"},
      {"DDS 5 \"a\"\ndds 5 \"b\"", "line 2: dds 5 appears twice"},
      {"RCDATA 5 \"a\"\n#10 5 \"b\"", "line 2: #10 5 appears twice"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(rescomp::ParseManifest(c.text, "/base", &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(Archive, WritesWhatTheReaderReadsBack) {
  const std::vector<module_archive::Resource> resources = {
      {"DDS", 0, 5, {1, 2, 3}}, {"", 10, 5, {}}, {"", 6, 1000, {'V', 'i', 'v'}}, {"dds", 0, 6, {9}}};
  const auto bytes = module_archive::Build(resources);
  ASSERT_TRUE(bytes);
  std::string error;
  const auto entries = module_archive::Parse(bytes->data(), bytes->size(), &error);
  ASSERT_TRUE(entries) << error;
  ASSERT_EQ(entries->size(), resources.size());
  for (size_t i = 0; i < resources.size(); ++i) {
    const auto& e = (*entries)[i];
    EXPECT_EQ(e.typeName, resources[i].typeName);
    EXPECT_EQ(e.typeId, resources[i].typeId);
    EXPECT_EQ(e.id, resources[i].id);
    // Every payload starts on a 16-byte boundary.
    EXPECT_EQ(e.offset % 16, 0u);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes->begin() + e.offset, bytes->begin() + e.offset + e.size),
              resources[i].bytes);
  }
  // An archive without resources is valid too.
  const auto empty = module_archive::Build({});
  EXPECT_TRUE(module_archive::Parse(empty->data(), empty->size()));
}

// Build refuses anything it could not find again: id 0, type #0, names holding / or equal to "..",
// names that begin with #, and duplicates that differ only in case.
TEST(Archive, RefusesResourcesItCouldNotFindAgain) {
  const struct {
    std::vector<module_archive::Resource> resources;
    const char* error;
  } cases[] = {
      {{{"DDS", 0, 0, {}}}, "DDS 0: resource id 0"},
      {{{"", 0, 5, {}}}, "#0 5: bad resource type"},
      {{{"A/B", 0, 5, {}}}, "A/B 5: bad resource type"},
      {{{"..", 0, 5, {}}}, ".. 5: bad resource type"},
      {{{"#10", 0, 5, {}}}, "#10 5: bad resource type"},
      {{{"DDS", 0, 5, {}}, {"Dds", 0, 5, {}}}, "Dds 5: appears twice"},
  };
  for (const auto& c : cases) {
    std::string error;
    // The error names the resource as its type then its id, for example Dds 5.
    EXPECT_FALSE(module_archive::Build(c.resources, &error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
