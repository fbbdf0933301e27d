// Base of every object description: a named, serialisable recipe that creates one render
// object. Its record part is String "DS_ABObj_Constructor", Int 1, String name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "document/DS_IOF_Item.h"
#include "render/DS_ABObj.h"

class DS_ABObj_Constructor : public DS_IOF_Item {
 public:
  DS_ABObj_Constructor() = default;
  DS_ABObj_Constructor(const DS_ABObj_Constructor&) = default;
  DS_ABObj_Constructor& operator=(const DS_ABObj_Constructor&) = default;
  ~DS_ABObj_Constructor() override = default;

  // Writes the base record only; descriptions write their own fields around it.
  void Write(DS_IOF_Virtual& stream) const override;
  // A new render object built from this description; the caller owns it.
  virtual std::unique_ptr<DS_ABObj> CreateABObj() = 0;
  virtual void RenewIdentity() {}
  // Called when the slide that shows this description's object is activated.
  virtual void OnActivate() {}
  virtual void ReservedHook1(void*) {}
  virtual void ReservedHook2(void*) {}
  virtual void ReservedHook3(void*) {}
  virtual int ReservedQuery(void*) { return 0; }
  // A render object made from this description reports to its owner.
  virtual int OnObjectEvent(DS_ABObj*) { return 0; }

  // The base record: class name and version are read and dropped, then the name (an empty
  // name on the wire keeps the current one).
  void ReadRecord(DS_IOF_Virtual& stream);
  void WriteRecord(DS_IOF_Virtual& stream) const;

  std::uint8_t flag = 1;  // not part of the record
  std::u16string name;
};
