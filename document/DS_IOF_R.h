// The reading stream over a ResourceBuffer (the locked document resource). It does not own
// the buffer; its writers are the interface's empty ones.
#pragma once

#include "document/DS_IOF_Virtual.h"
#include "document/ResourceBuffer.h"

template <class Source>
class DS_IOF_R;

template <>
class DS_IOF_R<ResourceBuffer> : public DS_IOF_Virtual {
 public:
  explicit DS_IOF_R(ResourceBuffer* buffer) : buffer_(buffer) {}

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

  std::size_t Remaining() const override { return buffer_->Remaining(); }
  ResourceBuffer* buffer() const { return buffer_; }

 private:
  ResourceBuffer* buffer_;
};
