// A writing stream that appends the document encodings to a growable byte vector: the
// shortest length form of every String behind the FF FE FF marker. Our tools build scene
// documents with it; reading from it raises DocumentError.
#pragma once

#include <cstdint>
#include <vector>

#include "document/DS_IOF_Virtual.h"

class DS_IOF_W : public DS_IOF_Virtual {
 public:
  void WriteResource(const DocResource& value) override;
  void WriteBlob(const DocBlob& value) override;
  void WriteString(const std::u16string& value) override;
  void WriteInt64(std::int64_t value) override;
  void WriteFloat(float value) override;
  void WritePoint(const POINT& value) override;
  void WriteInt(std::int32_t value) override;
  void WriteUInt(std::uint32_t value) override;
  void WriteByte(std::uint8_t value) override;
  void WriteBool(bool value) override;
  void WriteULong(std::uint32_t value) override;

  void ReadResource(DocResource& value) override;
  void ReadBlob(DocBlob& value) override;
  void ReadString(std::u16string& value) override;
  void ReadInt64(std::int64_t& value) override;
  void ReadFloat(float& value) override;
  void ReadPoint(POINT& value) override;
  void ReadInt(std::int32_t& value) override;
  void ReadUInt(std::uint32_t& value) override;
  void ReadByte(std::uint8_t& value) override;
  void ReadBool(bool& value) override;
  void ReadULong(std::uint32_t& value) override;
  std::size_t Remaining() const override { return 0; }

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::vector<std::uint8_t> TakeBytes() { return std::move(bytes_); }

 private:
  void Put32(std::uint32_t v);
  [[noreturn]] static void WriteOnly();

  std::vector<std::uint8_t> bytes_;
};
