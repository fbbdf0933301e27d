/*
 * Loads and plays a WAV sound effect. LoadAndStart finds the linked file's bytes through the
 * current resource manager, parses them, makes a buffer with volume and pan control on the
 * process's device, fills it and sets its level. PlayLooped, PlayOnce and Update rewind that
 * buffer and play it, and Stop halts it. Copies share the buffer through the COM pointer, so a
 * clone plays the same buffer as its original. The record is the file link followed by the
 * DS_Sound_Ctrl record, and ReadFields reads them back in that order.
 */
#include "sound/DS_WAV_Constructor.h"

#include <algorithm>
#include <cstring>

#include "document/DS_DocResManager.h"
#include "document/DS_IOF_Virtual.h"
#include "platform/dsound/wave_format.h"
#include "slides/DS_2D_Light.h"
#include "sound/InitDirectSound.h"
#include "document/RecordHeader.h"

DS_WAV_Constructor::DS_WAV_Constructor() = default;

DS_WAV_Constructor::DS_WAV_Constructor(const DS_WAV_Constructor& other)
    : DS_Sound_Ctrl(other), file(other.file), nextPlayTime(other.nextPlayTime), buffer_(other.buffer_) {}

DS_WAV_Constructor::~DS_WAV_Constructor() = default;

void DS_WAV_Constructor::WriteRecord(DS_IOF_Virtual& stream) const {
  WriteRecordHeader(stream, u"DS_WAV_Constructor", kVersion);
  DS_FileLink3::Write(stream, file);
  DS_Sound_Ctrl::WriteRecord(stream);
}

std::unique_ptr<DS_WAV_Constructor> DS_WAV_Constructor::ReadNew(DS_IOF_Virtual& stream, std::int32_t version) {
  auto description = std::make_unique<DS_WAV_Constructor>();
  description->ReadFields(stream, version);
  return description;
}

void DS_WAV_Constructor::ReadFields(DS_IOF_Virtual& stream, std::int32_t) {
  // The link comes before the DS_Sound_Ctrl fields, mirroring WriteRecord after its header.
  DS_FileLink3::Read(stream, file);
  ReadRecord(stream);
}

HRESULT DS_WAV_Constructor::LoadAndStart() {
  if (!TheDirectSound) return DSERR_NODRIVER;
  if (!CurrentResourceManager) return E_FAIL;
  const DocResource* record = CurrentResourceManager->FindResource(file);
  if (!record || !record->HasData()) return E_FAIL;

  // The reader checks every chunk against the bytes present and gives only whole frames
  // of samples that are really there, whatever sizes the file states.
  WaveFile wave;
  if (!ReadWaveFile(record->data.data(), record->data.size(), &wave)) return DSERR_BADFORMAT;

  DSBUFFERDESC desc{};
  desc.dwSize = kDsBufferDescSizeWin32;
  desc.dwFlags = SoundBufferFlags | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN;
  // The buffer is exactly as large as the whole frames the reader found, so the copy below fills
  // it with no tail left over.
  desc.dwBufferBytes = wave.bytes;
  desc.lpwfxFormat = &wave.format;
  ComPtr<IDirectSoundBuffer> made;
  HRESULT hr = TheDirectSound->CreateSoundBuffer(&desc, made.ReleaseAndGetAddressOf(), nullptr);
  // A call that reports success but gives no buffer is turned into E_FAIL.
  if (FAILED(hr) || !made) return FAILED(hr) ? hr : E_FAIL;
  ComPtr<IDirectSoundBuffer8> buffer;
  hr = made->QueryInterface(IID_IDirectSoundBuffer8, reinterpret_cast<void**>(buffer.ReleaseAndGetAddressOf()));
  if (FAILED(hr) || !buffer) return FAILED(hr) ? hr : E_NOINTERFACE;
  // buffer_ changes only here, so each earlier return keeps the previous buffer; this assignment
  // releases the old one.
  buffer_ = std::move(buffer);

  LPVOID part1 = nullptr, part2 = nullptr;
  DWORD bytes1 = 0, bytes2 = 0;
  // With DSBLOCK_ENTIREBUFFER the offset and size are ignored. The min keeps the copy within both
  // the locked part and the sample data.
  if (SUCCEEDED(buffer_->Lock(0, 0, &part1, &bytes1, &part2, &bytes2, DSBLOCK_ENTIREBUFFER)) && part1) {
    std::memcpy(part1, wave.samples, std::min<DWORD>(bytes1, wave.bytes));
    buffer_->Unlock(part1, bytes1, part2, bytes2);
  }
  buffer_->SetVolume(BufferVolume());
  buffer_->SetPan(BufferPan());
  // A looping sound waits for its slide: every slide builds its sounds at load, and the
  // slide show switches on only the sounds of the slide it shows.
  return S_OK;
}

bool DS_WAV_Constructor::PlayFromStart(DWORD flags) {
  // A buffer that cannot be rewound is not played, so a sound never resumes from where it stopped.
  if (!buffer_ || FAILED(buffer_->SetCurrentPosition(0))) return false;
  buffer_->Play(0, 0, flags);
  return true;
}

void DS_WAV_Constructor::PlayLooped() { PlayFromStart(DSBPLAY_LOOPING); }

void DS_WAV_Constructor::Stop() {
  if (buffer_) buffer_->Stop();
}

void DS_WAV_Constructor::PlayOnce() { PlayFromStart(0); }

void DS_WAV_Constructor::Update(float t) {
  // The negated comparison also returns when t is NaN. Because nextPlayTime starts at 0, the first
  // call with t above 0 plays at once.
  if (!buffer_ || Loops() || !(t > nextPlayTime)) return;
  PlayFromStart(0);
  // Example: t = 10 with intervals 0 and 5 sets the next play to 10 plus the value RandomInRange
  // gives for 0 and 5.
  nextPlayTime = t + RandomInRange(static_cast<float>(minInterval.Get()), static_cast<float>(maxInterval.Get()));
}

std::unique_ptr<DS_Sound_Ctrl> DS_WAV_Constructor::Clone() const { return std::make_unique<DS_WAV_Constructor>(*this); }
