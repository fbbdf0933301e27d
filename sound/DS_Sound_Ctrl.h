// Sound descriptions: the abstract description of a sound effect of a slide, with its
// loudness, balance and play mode. A sound description makes a DS_Sound render object that
// owns a clone of it; the clone holds the playing buffer.
#pragma once

#include <cstdint>
#include <memory>

#include "document/DS_ABObj_Constructor.h"
#include "document/MediaParamT.h"
#include "platform/win32/wintypes.h"

class DS_Sound_Ctrl : public DS_ABObj_Constructor {
 public:
  static constexpr std::int32_t kVersion = 2;

  // Volume 100, balance 50, looping, random pauses of 0 to 5 seconds.
  DS_Sound_Ctrl();
  // Copies the five values and the base part.
  DS_Sound_Ctrl(const DS_Sound_Ctrl& other);
  DS_Sound_Ctrl& operator=(const DS_Sound_Ctrl&) = delete;
  ~DS_Sound_Ctrl() override = default;

  // A new DS_Sound owning a clone of this description; the clone loads its sound.
  std::unique_ptr<DS_ABObj> CreateABObj() override;

  // Loads the sound into a buffer of its own and sets its volume and pan; it stays
  // silent until switched on or played. S_OK when a buffer was filled; otherwise the
  // error, and no new buffer.
  virtual HRESULT LoadAndStart() = 0;
  // From the start, looping.
  virtual void PlayLooped() = 0;
  virtual void Stop() = 0;
  // From the start, once.
  virtual void PlayOnce() = 0;
  // Random mode: plays once when the application time t (seconds) has passed the next
  // play time, and picks the next one.
  virtual void Update(float t) = 0;
  virtual std::unique_ptr<DS_Sound_Ctrl> Clone() const = 0;

  // The record: String "DS_Sound_Ctrl", Int version, UInt volume, UInt balance, ULong mode,
  // UInt minimum interval, UInt maximum interval, then the base record. Class name and
  // version are read and not checked; the values are stored without announcing them.
  void ReadRecord(DS_IOF_Virtual& stream);
  void WriteRecord(DS_IOF_Virtual& stream) const;

  // The buffer volume of the volume parameter: (volume - 100) x 50 hundredths of a
  // decibel, volume taken within 0..100 (-5000 to 0).
  LONG BufferVolume() const;
  // The buffer pan of the balance parameter: (balance - 50) x 100, balance taken within
  // 0..100 (-5000 left to 5000 right).
  LONG BufferPan() const;
  bool Loops() const { return mode.Get() == 0; }

  MediaParamT<unsigned int> volume;       // 0 to 100
  MediaParamT<unsigned int> balance;      // 0 left, 50 centre, 100 right
  MediaParamT<ULONG> mode;                // 0: loop while active; else random single plays
  MediaParamT<unsigned int> minInterval;  // seconds
  MediaParamT<unsigned int> maxInterval;  // seconds
};
