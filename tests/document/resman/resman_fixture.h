// Helpers of the resource-manager tests: records, multi-frame module pictures and
// documents written with the writing stream, and a stream reading them back.
#pragma once

#include <string>
#include <vector>

#include "document/DS_IOF_R.h"
#include "document/DS_IOF_W.h"
#include "document/DocResource.h"
#include "document/ResourceBuffer.h"
#include "tests/render/resources/resource_fixture.h"

namespace restest {

inline DocResource Named(const std::u16string& name, const Bytes& data) {
  DocResource r(name);
  r.SetData(data.size(), data.data());
  return r;
}

inline Bytes AsBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The multi-frame layout: u32 d, d float bit patterns, u32 m, m Resource records. The
// counts may be given wrong on purpose.
inline Bytes ModulePictureBytes(const std::vector<float>& durations, const std::vector<DocResource>& records,
                                std::uint32_t durationCount = UINT32_MAX, std::uint32_t recordCount = UINT32_MAX) {
  DS_IOF_W w;
  w.WriteUInt(durationCount == UINT32_MAX ? static_cast<std::uint32_t>(durations.size()) : durationCount);
  for (float d : durations) w.WriteFloat(d);
  w.WriteUInt(recordCount == UINT32_MAX ? static_cast<std::uint32_t>(records.size()) : recordCount);
  for (const auto& r : records) w.WriteResource(r);
  return w.TakeBytes();
}

// Reads a stream's bytes; Remaining() tells what the reader left.
struct ReadBack {
  explicit ReadBack(Bytes b) : bytes(std::move(b)), buffer(bytes.data(), bytes.size()), stream(&buffer) {}
  Bytes bytes;
  ResourceBuffer buffer;
  DS_IOF_R<ResourceBuffer> stream;
};

}  // namespace restest
