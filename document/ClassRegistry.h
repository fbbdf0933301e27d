// Class-name registries: a map from a class name, exactly as the document spells it, to
// the reader object that creates and reads an object of that class, for one family with
// base class B. Each family fills its registry from one explicit registration list when
// the registry is first used, so no class can be left out by the linker.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "document/DS_IOF_Virtual.h"
#include "document/DocumentError.h"
#include "platform/win32/text.h"

// The abstract reader of a family: Create makes a new object and reads its record body
// (the class name and version have been read already).
template <class B>
class IOF_Virtual_ReaderII {
 public:
  virtual ~IOF_Virtual_ReaderII() = default;
  virtual std::unique_ptr<B> Create(DS_IOF_Virtual& stream, int version) const = 0;
};

// The reader of one class T of family B: a default-constructed T reads its body with
// T::ReadFields(stream, version).
template <class T, class B>
class IOF_Virtual_ReaderT_II : public IOF_Virtual_ReaderII<B> {
 public:
  std::unique_ptr<B> Create(DS_IOF_Virtual& stream, int version) const override {
    auto object = std::make_unique<T>();
    object->ReadFields(stream, version);
    return object;
  }
};

template <class B>
class ClassRegistry {
 public:
  using Reader = IOF_Virtual_ReaderII<B>;
  using RegistrationList = void (*)(ClassRegistry&);

  ClassRegistry() = default;
  explicit ClassRegistry(RegistrationList list) { list(*this); }
  ClassRegistry(const ClassRegistry&) = delete;
  ClassRegistry& operator=(const ClassRegistry&) = delete;

  // Registers class T under name with its one static reader; a name registered before
  // keeps its first reader.
  template <class T>
  void Add(const std::u16string& name) {
    static const IOF_Virtual_ReaderT_II<T, B> reader;
    Register(name, reader);
  }
  void Register(const std::u16string& name, const Reader& reader) {
    if (readers_.emplace(name, &reader).second) order_.push_back(name);
  }

  // The reader of name (exact, case-sensitive), or null.
  const Reader* Find(const std::u16string& name) const {
    auto it = readers_.find(name);
    return it == readers_.end() ? nullptr : it->second;
  }
  // The registered names in registration order.
  const std::vector<std::u16string>& Names() const { return order_; }

  // Reads a class name and a version and has the class's reader read the body. A name
  // that is not registered yields null; the stream then stands after the version.
  std::unique_ptr<B> ReadByClassName(DS_IOF_Virtual& stream) const {
    std::u16string className;
    std::int32_t version = 0;
    stream.ReadString(className);
    stream.ReadInt(version);
    const Reader* reader = Find(className);
    if (!reader) return nullptr;
    return reader->Create(stream, version);
  }

  // As ReadByClassName, where an unknown class cannot be skipped: a record has no length,
  // so an unregistered name raises DocumentError.
  std::unique_ptr<B> ReadKnownByClassName(DS_IOF_Virtual& stream) const {
    std::u16string className;
    std::int32_t version = 0;
    stream.ReadString(className);
    stream.ReadInt(version);
    const Reader* reader = Find(className);
    if (!reader) throw DocumentError("the document names the unknown class \"" + Utf16ToUtf8(className) + "\"");
    return reader->Create(stream, version);
  }

 private:
  std::map<std::u16string, const Reader*> readers_;
  std::vector<std::u16string> order_;
};
