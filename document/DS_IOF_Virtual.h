// The document stream: one writer and one reader per primitive type. Every serialisable
// class reads itself from, and writes itself to, this interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/win32/wintypes.h"

struct DocBlob;
struct DocResource;

class DS_IOF_Virtual {
 public:
  virtual ~DS_IOF_Virtual();

  // Writers, one per primitive type. Here they accept the value and do nothing.
  virtual void WriteResource(const DocResource& value);
  virtual void WriteBlob(const DocBlob& value);
  virtual void WriteString(const std::u16string& value);
  virtual void WriteInt64(std::int64_t value);
  virtual void WriteFloat(float value);
  virtual void WritePoint(const POINT& value);
  virtual void WriteInt(std::int32_t value);
  virtual void WriteUInt(std::uint32_t value);
  virtual void WriteByte(std::uint8_t value);
  virtual void WriteBool(bool value);
  virtual void WriteULong(std::uint32_t value);

  // Readers in the same type order; each fills its destination.
  virtual void ReadResource(DocResource& value) = 0;
  virtual void ReadBlob(DocBlob& value) = 0;
  virtual void ReadString(std::u16string& value) = 0;
  virtual void ReadInt64(std::int64_t& value) = 0;
  virtual void ReadFloat(float& value) = 0;
  virtual void ReadPoint(POINT& value) = 0;
  virtual void ReadInt(std::int32_t& value) = 0;
  virtual void ReadUInt(std::uint32_t& value) = 0;
  virtual void ReadByte(std::uint8_t& value) = 0;
  virtual void ReadBool(bool& value) = 0;
  virtual void ReadULong(std::uint32_t& value) = 0;

  // Bytes left to read; list readers check counts against it before allocating. A stream
  // without an end reports SIZE_MAX.
  virtual std::size_t Remaining() const;

  // Reads an Int count (compared as unsigned) of elements that take at least
  // minElementBytes each; raises DocumentError when they cannot fit in what remains.
  std::uint32_t ReadCount(std::size_t minElementBytes);
};
