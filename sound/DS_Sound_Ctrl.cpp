/*
 * Holds the part of a sound description shared by every sound type: default and copied parameter
 * values, the record's read and write in matching field order, and the conversion of volume and
 * balance into buffer units. Loading and playing are left to the derived classes.
 */
#include "sound/DS_Sound_Ctrl.h"

#include <algorithm>

#include "document/DS_IOF_Virtual.h"
#include "sound/DS_Sound.h"
#include "document/RecordHeader.h"

DS_Sound_Ctrl::DS_Sound_Ctrl() : volume(100), balance(50), mode(0), minInterval(0), maxInterval(5) {}

DS_Sound_Ctrl::DS_Sound_Ctrl(const DS_Sound_Ctrl& other)
    : DS_ABObj_Constructor(other),
      volume(other.volume),
      balance(other.balance),
      mode(other.mode),
      minInterval(other.minInterval),
      maxInterval(other.maxInterval) {}

// Clone is virtual, so the new DS_Sound takes ownership of a copy of the derived description, not
// only of this base part.
std::unique_ptr<DS_ABObj> DS_Sound_Ctrl::CreateABObj() { return std::make_unique<DS_Sound>(Clone().release()); }

void DS_Sound_Ctrl::ReadRecord(DS_IOF_Virtual& stream) {
  ReadRecordHeader(stream);  // the version changes nothing here
  // Read all five before storing any, so a record that ends early changes nothing.
  std::uint32_t v[5] = {};
  stream.ReadUInt(v[0]);
  stream.ReadUInt(v[1]);
  stream.ReadULong(v[2]);
  stream.ReadUInt(v[3]);
  stream.ReadUInt(v[4]);
  // The stores follow the write order: volume, balance, mode, minimum interval, maximum interval.
  volume.SetRaw(v[0]);
  balance.SetRaw(v[1]);
  mode.SetRaw(v[2]);
  minInterval.SetRaw(v[3]);
  maxInterval.SetRaw(v[4]);
  // The base record follows these fields, as WriteRecord writes it.
  DS_ABObj_Constructor::ReadRecord(stream);
}

void DS_Sound_Ctrl::WriteRecord(DS_IOF_Virtual& stream) const {
  WriteRecordHeader(stream, u"DS_Sound_Ctrl", kVersion);
  stream.WriteUInt(volume.Get());
  stream.WriteUInt(balance.Get());
  stream.WriteULong(mode.Get());
  stream.WriteUInt(minInterval.Get());
  stream.WriteUInt(maxInterval.Get());
  DS_ABObj_Constructor::WriteRecord(stream);
}

LONG DS_Sound_Ctrl::BufferVolume() const {
  // Example: volume 60 gives (60 - 100) x 50 = -2000, and 150 is cut to 100, giving 0.
  return (static_cast<LONG>(std::min(volume.Get(), 100u)) - 100) * 50;
}

LONG DS_Sound_Ctrl::BufferPan() const {
  // Example: balance 75 gives (75 - 50) x 100 = 2500, to the right of centre.
  return (static_cast<LONG>(std::min(balance.Get(), 100u)) - 50) * 100;
}
