#include "document/DS_ABObj_Constructor.h"

#include "document/DS_IOF_Virtual.h"

void DS_ABObj_Constructor::Write(DS_IOF_Virtual& stream) const { WriteRecord(stream); }

void DS_ABObj_Constructor::ReadRecord(DS_IOF_Virtual& stream) {
  std::u16string className;
  std::int32_t version = 0;
  stream.ReadString(className);
  stream.ReadInt(version);
  stream.ReadString(name);
}

void DS_ABObj_Constructor::WriteRecord(DS_IOF_Virtual& stream) const {
  stream.WriteString(u"DS_ABObj_Constructor");
  stream.WriteInt(1);
  stream.WriteString(name);
}
