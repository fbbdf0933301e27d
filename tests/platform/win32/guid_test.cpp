/*
 * Tests GUID conversion to and from text, GUID creation from a replaceable random source, and BSTR
 * allocation.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/win32/guid.h"

namespace {

constexpr GUID kSample = {0x01234567, 0x89AB, 0xCDEF, {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10}};

TEST(Guid, TextRoundTrip) {
  WCHAR text[39];
  // The braced text is 38 characters plus the terminator, so 39 is the smallest buffer; the return
  // counts the terminator.
  ASSERT_EQ(StringFromGUID2(kSample, text, 39), 39);
  EXPECT_EQ(std::u16string(text), u"{01234567-89AB-CDEF-FEDC-BA9876543210}");
  GUID back;
  EXPECT_EQ(CLSIDFromString(text, &back), S_OK);
  EXPECT_EQ(back, kSample);
  // Lowercase hex parses to the same GUID.
  EXPECT_EQ(CLSIDFromString(u"{01234567-89ab-cdef-fedc-ba9876543210}", &back), S_OK);
  EXPECT_EQ(back, kSample);
}

TEST(Guid, ShortBufferWritesNothing) {
  WCHAR text[38];
  std::memset(text, 0x55, sizeof text);
  // With 38 slots the call returns 0 and the first slot keeps its 0x55 filler bytes.
  EXPECT_EQ(StringFromGUID2(kSample, text, 38), 0);
  EXPECT_EQ(text[0], 0x5555);
}

TEST(Guid, BadTextGivesClassStringErrorAndNullGuid) {
  const char16_t* bad[] = {
      u"",
      u"01234567-89AB-CDEF-FEDC-BA9876543210",      // no braces
      u"{01234567-89AB-CDEF-FEDC-BA9876543210",      // no closing brace
      u"{01234567-89AB-CDEF-FEDC-BA9876543210}x",    // trailing text
      u"{01234567-89AB-CDEF-FEDC-BA987654321G}",     // not hex
      u"{0123456-789AB-CDEF-FEDC-BA9876543210}",     // dash misplaced
      u"{01234567 89AB-CDEF-FEDC-BA9876543210}",     // blank for dash
      u"{01234567-89AB-CDEF-FEDCBA9876543210}",      // too short
      u"(01234567-89AB-CDEF-FEDC-BA9876543210)",     // wrong brackets
  };
  for (const char16_t* text : bad) {
    GUID g = kSample;
    EXPECT_EQ(CLSIDFromString(text, &g), CO_E_CLASSSTRING) << std::string(text, text + std::char_traits<char16_t>::length(text));
    // Every failed parse overwrites the output, here kSample, with GUID_NULL.
    EXPECT_EQ(g, GUID_NULL);
  }
  GUID g = kSample;
  EXPECT_EQ(CLSIDFromString(nullptr, &g), CO_E_CLASSSTRING);
  EXPECT_EQ(g, GUID_NULL);
  // A null output pointer gives E_INVALIDARG rather than CO_E_CLASSSTRING.
  EXPECT_EQ(CLSIDFromString(u"{01234567-89AB-CDEF-FEDC-BA9876543210}", nullptr), E_INVALIDARG);
}

TEST(Guid, CreatedGuidsAreVersion4FromTheSource) {
  SetGuidRandomSourceForTesting([](void* bytes, std::size_t n) {
    // With every byte 0xFF the version and variant bits are forced: Data3's top nibble becomes 4,
    // giving 0x4FFF, and Data4[0]'s top two bits become binary 10, giving 0xBF, while Data1 keeps
    // all ones.
    std::memset(bytes, 0xFF, n);
    return true;
  });
  GUID g;
  ASSERT_EQ(CoCreateGuid(&g), S_OK);
  EXPECT_EQ(g.Data3, 0x4FFF);
  EXPECT_EQ(g.Data4[0], 0xBF);
  EXPECT_EQ(g.Data1, 0xFFFFFFFFu);

  SetGuidRandomSourceForTesting([](void*, std::size_t) { return false; });
  // A failing source makes CoCreateGuid fail with E_FAIL.
  EXPECT_EQ(CoCreateGuid(&g), E_FAIL);

  // Null restores the default source; its GUIDs differ and carry the same version 4 and variant
  // bits.
  SetGuidRandomSourceForTesting(nullptr);
  GUID a, b;
  ASSERT_EQ(CoCreateGuid(&a), S_OK);
  ASSERT_EQ(CoCreateGuid(&b), S_OK);
  EXPECT_FALSE(a == b);
  EXPECT_EQ(a.Data3 >> 12, 4);
  EXPECT_EQ(a.Data4[0] & 0xC0, 0x80);
}

TEST(Bstr, HoldsLengthAndText) {
  BSTR s = SysAllocString(u"scene");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(SysStringLen(s), 5u);
  EXPECT_EQ(std::u16string(s), u"scene");
  SysFreeString(s);
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  // Freeing null is allowed.
  SysFreeString(nullptr);
  // Empty text still allocates a string of length 0, unlike null.
  BSTR empty = SysAllocString(u"");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(SysStringLen(empty), 0u);
  SysFreeString(empty);
}

}  // namespace
