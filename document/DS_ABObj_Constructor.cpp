/*
 * Serialises the base record of an object description. Write emits only this base record;
 * ReadRecord discards the header's version and then reads the name.
 */
#include "document/DS_ABObj_Constructor.h"

#include "document/DS_IOF_Virtual.h"
#include "document/RecordHeader.h"

void DS_ABObj_Constructor::Write(DS_IOF_Virtual& stream) const { WriteRecord(stream); }

void DS_ABObj_Constructor::ReadRecord(DS_IOF_Virtual& stream) {
  ReadRecordHeader(stream);  // the base version is dropped
  stream.ReadString(name);
}

void DS_ABObj_Constructor::WriteRecord(DS_IOF_Virtual& stream) const {
  WriteRecordHeader(stream, u"DS_ABObj_Constructor", 1);
  stream.WriteString(name);
}
