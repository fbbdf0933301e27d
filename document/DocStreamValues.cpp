/*
 * Writes GUIDs as their text form and float lists as a count plus values through the document
 * stream, and reads them back.
 */
#include "document/DocStreamValues.h"

#include <memory>
#include <new>
#include <string>

#include "document/DS_IOF_Virtual.h"
#include "platform/win32/guid.h"

namespace {
// Frees each BSTR copy through SysFreeString when it leaves scope, also when a stream call throws.
struct BstrFree {
  void operator()(BSTR s) const { SysFreeString(s); }
};
using Bstr = std::unique_ptr<OLECHAR, BstrFree>;
}  // namespace

void WriteGuid(DS_IOF_Virtual& stream, const GUID& guid) {
  // Forty characters hold the 38-character braced text and its terminator.
  OLECHAR text[40] = {};
  StringFromGUID2(guid, text, 40);
  Bstr copy(SysAllocString(text));
  if (!copy) throw std::bad_alloc();
  stream.WriteString(std::u16string(copy.get()));
}

void ReadGuid(DS_IOF_Virtual& stream, GUID& guid) {
  std::u16string text;
  stream.ReadString(text);
  Bstr copy(SysAllocString(text.c_str()));
  if (!copy) throw std::bad_alloc();
  // Text that does not parse gives GUID_NULL, not a partly filled GUID.
  if (FAILED(CLSIDFromString(copy.get(), &guid))) guid = GUID_NULL;
}

void ReadFloatVector(DS_IOF_Virtual& stream, std::vector<float>& values) {
  const std::uint32_t count = stream.ReadCount(4);
  // The reserve adds to the present size because values are appended to what is already there.
  values.reserve(values.size() + count);
  for (std::uint32_t i = 0; i < count; ++i) {
    float v = 0;
    stream.ReadFloat(v);
    values.push_back(v);
  }
}

void WriteFloatVector(DS_IOF_Virtual& stream, const std::vector<float>& values) {
  stream.WriteInt(static_cast<std::int32_t>(values.size()));
  for (float v : values) stream.WriteFloat(v);
}
