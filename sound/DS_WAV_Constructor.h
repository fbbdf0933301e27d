// A sound effect from a WAV file: the file is an embedded file of the document or a
// resource of a module, found through the current document resource manager and played
// from a sound buffer of its own on the process's sound device.
#pragma once

#include <cstdint>
#include <memory>

#include "document/DS_FileLink3.h"
#include "platform/dsound/dsound.h"
#include "sound/DS_Sound_Ctrl.h"

class DS_WAV_Constructor : public DS_Sound_Ctrl {
 public:
  static constexpr std::int32_t kVersion = 1;

  // Empty link, no buffer, next play time 0.
  DS_WAV_Constructor();
  // Copies the values, the link, the next play time, and shares the buffer.
  DS_WAV_Constructor(const DS_WAV_Constructor& other);
  DS_WAV_Constructor& operator=(const DS_WAV_Constructor&) = delete;
  // Releases this description's reference to the buffer.
  ~DS_WAV_Constructor() override;

  // The record: String "DS_WAV_Constructor", Int version, the file link (String path,
  // Int64 stamp), then the DS_Sound_Ctrl record.
  void Write(DS_IOF_Virtual& stream) const override { WriteRecord(stream); }
  void WriteRecord(DS_IOF_Virtual& stream) const;
  // The registry's reader: the record after its class name and version.
  static std::unique_ptr<DS_WAV_Constructor> ReadNew(DS_IOF_Virtual& stream, std::int32_t version);
  void ReadFields(DS_IOF_Virtual& stream, std::int32_t version);

  // Loads the WAV into a new buffer at the description's volume and pan, stopped at its
  // start (the slide's activation starts it). S_OK with a filled buffer. Errors, each leaving the previous buffer in place (none
  // after reading): DSERR_NODRIVER without a sound device, E_FAIL without a resource
  // manager or when the link names no data, DSERR_BADFORMAT when the data is not a
  // playable WAV, or the device's error when it cannot make the buffer.
  HRESULT LoadAndStart() override;
  void PlayLooped() override;
  void Stop() override;
  void PlayOnce() override;
  void Update(float t) override;
  std::unique_ptr<DS_Sound_Ctrl> Clone() const override;

  IDirectSoundBuffer8* GetBuffer() const { return buffer_.Get(); }

  DS_FileLink3 file;
  float nextPlayTime = 0.0f;  // application time of the next random play

 private:
  // Rewinds and plays with the given flags; false when rewinding failed.
  bool PlayFromStart(DWORD flags);

  ComPtr<IDirectSoundBuffer8> buffer_;
};
