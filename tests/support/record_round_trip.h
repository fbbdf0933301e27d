// Record helpers the record tests share: the bytes an item writes, reading bytes back
// through a reader or the class registries, and checking that every cut of a record is
// a document error.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "document/DS_IOF_R.h"
#include "document/DS_IOF_Virtual.h"
#include "document/DS_IOF_W.h"
#include "document/DocumentError.h"
#include "document/ObjectRegistries.h"
#include "document/ResourceBuffer.h"

class DS_2D_Light;

namespace recordtest {

using Bytes = std::vector<std::uint8_t>;

// The bytes an item writes.
template <class Item>
Bytes Written(const Item& item) {
  DS_IOF_W w;
  item.Write(w);
  return w.bytes();
}

// What read(in) returns for a stream over bytes; *left, where given, gets the bytes it
// left unread.
template <class Read>
auto ReadBytes(const Bytes& bytes, Read&& read, std::size_t* left = nullptr) {
  ResourceBuffer buffer(bytes.data(), bytes.size());
  DS_IOF_R<ResourceBuffer> in(&buffer);
  auto item = read(static_cast<DS_IOF_Virtual&>(in));
  if (left) *left = in.Remaining();
  return item;
}

// An object description read back through the global description registry.
inline std::unique_ptr<DS_ABObj_Constructor> ReadObjectBack(const Bytes& bytes, std::size_t* left = nullptr) {
  return ReadBytes(
      bytes, [](DS_IOF_Virtual& in) { return GetConstructorReaderRegistry().ReadByClassName(in); }, left);
}

// A light read back through the light registry (the test links the slides library).
template <class Light = DS_2D_Light>
std::unique_ptr<Light> ReadLightBack(const Bytes& bytes, std::size_t* left = nullptr) {
  return ReadBytes(bytes, [](DS_IOF_Virtual& in) { return Light::ReadByClassName(in); }, left);
}

// A new T that read a record through its own ReadRecord.
template <class T>
std::unique_ptr<T> ReadRecordInto(const Bytes& bytes, std::size_t* left = nullptr) {
  return ReadBytes(
      bytes,
      [](DS_IOF_Virtual& in) {
        auto item = std::make_unique<T>();
        item->ReadRecord(in);
        return item;
      },
      left);
}

// The first n bytes of a record.
inline Bytes Cut(const Bytes& bytes, std::size_t n) {
  return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
}

// Every cut of a record short of its end must be a document error from read(cut).
template <class Read>
void ExpectEveryCutIsADocumentError(const Bytes& bytes, Read&& read) {
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    EXPECT_THROW(read(Cut(bytes, n)), DocumentError) << "cut at " << n;
  }
}

}  // namespace recordtest
