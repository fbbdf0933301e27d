// What the record fuzz targets share: reading a record from the input, the write / read
// back / write again check every record that reads must pass, and the view that render
// objects made without a device look at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/DS_IOF_R.h"
#include "document/DS_IOF_W.h"
#include "document/DS_IOF_Virtual.h"
#include "document/DocumentError.h"
#include "document/ResourceBuffer.h"
#include "render/RenderUnitContext.h"
#include "render/ViewMetrics.h"

namespace fuzz {

using Bytes = std::vector<std::uint8_t>;

// A broken promise ends the run with a crash the fuzzer reports.
inline void Check(bool ok) {
  if (!ok) std::abort();
}

// The bytes an item writes.
template <class Item>
Bytes Written(const Item& item) {
  DS_IOF_W w;
  item.Write(w);
  return w.bytes();
}

// The class name and version at the front of a written record.
struct RecordHeader {
  std::u16string className;
  std::int32_t version = 0;
};

inline RecordHeader ReadRecordHeader(DS_IOF_Virtual& in) {
  RecordHeader header;
  in.ReadString(header.className);
  in.ReadInt(header.version);
  return header;
}

// What read(in) returns for a stream over the given bytes; *left gets the bytes it left.
// A document error passes through.
template <class Read>
auto ReadFrom(const std::uint8_t* data, std::size_t size, Read&& read, std::size_t* left) {
  ResourceBuffer buffer(data, size);
  DS_IOF_R<ResourceBuffer> in(&buffer);
  auto item = read(static_cast<DS_IOF_Virtual&>(in));
  *left = in.Remaining();
  return item;
}

// As ReadFrom, where a document error yields an empty result: the fuzzer's input need
// not be a record.
template <class Read>
auto TryReadFrom(const std::uint8_t* data, std::size_t size, Read&& read)
    -> decltype(read(std::declval<DS_IOF_Virtual&>())) {
  std::size_t left = 0;
  try {
    return ReadFrom(data, size, read, &left);
  } catch (const DocumentError&) {
    return nullptr;
  }
}

// A record an item writes must read back whole through reread and write the same bytes
// again. Failing to read what was written is a fault like any other.
template <class Item, class Read>
void CheckWritesAgain(const Item& item, Read&& reread) {
  const Bytes first = Written(item);
  std::size_t left = 0;
  try {
    auto back = ReadFrom(first.data(), first.size(), reread, &left);
    Check(back != nullptr && left == 0);
    Check(Written(*back) == first);
  } catch (const DocumentError&) {
    std::abort();
  }
}

// Reads a record from the fuzzer's input with read; a record that reads is checked with
// CheckWritesAgain through the same reader and returned, anything else yields an empty
// result.
template <class Read>
auto ReadAndCheckRecord(const std::uint8_t* data, std::size_t size, Read&& read) {
  auto item = TryReadFrom(data, size, read);
  if (item) CheckWritesAgain(*item, read);
  return item;
}

// A new T that read a body of the given version (what follows the class name and version).
template <class T>
std::unique_ptr<T> ReadBody(DS_IOF_Virtual& in, std::int32_t version) {
  auto item = std::make_unique<T>();
  item->ReadFields(in, version);
  return item;
}

// Targets that read bodies take a selector byte first: the low four bits choose the
// reader, the high four the version of the body, 1 .. versions.
inline std::int32_t SelectedVersion(std::uint8_t selector, int versions) { return 1 + (selector >> 4) % versions; }

// The selector that reads a written body of the given version with the kind's reader.
inline std::uint8_t SelectorFor(int kind, std::int32_t version, int versions) {
  return static_cast<std::uint8_t>(kind | (((version - 1) % versions) << 4));
}

// The harness of targets that read bodies: the input's first byte is the selector, the
// rest goes to readWith(selector, in). kindOf(selector) names the reader; the reader of
// kind wholeKind takes a whole record, the others a body after the class name and
// version. A written record is read back as its reader takes it: a body after its header,
// as the version it names.
template <class KindOf, class ReadWith>
void CheckBodyReaders(const std::uint8_t* data, std::size_t size, int versions, int wholeKind, KindOf kindOf,
                      ReadWith readWith) {
  if (size < 1) return;
  const std::uint8_t selector = data[0];
  auto item = TryReadFrom(data + 1, size - 1, [&](DS_IOF_Virtual& in) { return readWith(selector, in); });
  if (!item) return;
  CheckWritesAgain(*item, [&](DS_IOF_Virtual& in) {
    std::uint8_t written = selector;
    if (kindOf(selector) != wholeKind) written = SelectorFor(kindOf(selector), ReadRecordHeader(in).version, versions);
    return readWith(written, in);
  });
}

// The view render objects made without a device look at, in use while the returned
// scope lives.
[[nodiscard]] inline RenderUnitScope UseView(int width, int height, float scale = 0.0f) {
  static ViewMetrics metrics;
  metrics.viewWidth = width;
  metrics.viewHeight = height;
  metrics.scaleX = metrics.scaleY = scale;
  RenderUnitContext context = RenderUnitContext::Current();
  context.viewMetrics = &metrics;
  return RenderUnitScope(context);
}

}  // namespace fuzz
