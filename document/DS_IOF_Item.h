// Base of every serialisable class: it can write its complete record to a stream.
#pragma once

class DS_IOF_Virtual;

class DS_IOF_Item {
 public:
  virtual ~DS_IOF_Item() = default;
  virtual void Write(DS_IOF_Virtual& stream) const = 0;
};
