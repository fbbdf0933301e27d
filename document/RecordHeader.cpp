/*
 * Writes and reads the two-field record header, a string then a 32-bit integer.
 */
#include "document/RecordHeader.h"

#include <string>

#include "document/DS_IOF_Virtual.h"

std::int32_t ReadRecordHeader(DS_IOF_Virtual& stream) {
  std::u16string className;
  std::int32_t version = 0;
  // The name is read only to move the stream past it.
  stream.ReadString(className);
  stream.ReadInt(version);
  return version;
}

void WriteRecordHeader(DS_IOF_Virtual& stream, const char16_t* className, std::int32_t version) {
  stream.WriteString(className);
  stream.WriteInt(version);
}
