#include "platform/dsound/dsound.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "platform/content_key.h"

#include "platform/dsound/sample_decode.h"
#include "platform/dsound/sound_mixer.h"

namespace {

class MixerLock {
 public:
  explicit MixerLock(SoundMixer& m) : m_(m) { m_.Lock(); }
  ~MixerLock() { m_.Unlock(); }
  MixerLock(const MixerLock&) = delete;
  MixerLock& operator=(const MixerLock&) = delete;

 private:
  SoundMixer& m_;
};

HRESULT FillCaps(LPDSBCAPS caps, DWORD flags, DWORD bytes) {
  if (!caps || caps->dwSize != sizeof(DSBCAPS)) return DSERR_INVALIDPARAM;
  caps->dwFlags = (flags & ~DSBCAPS_LOCHARDWARE) | DSBCAPS_LOCSOFTWARE;
  caps->dwBufferBytes = bytes;
  caps->dwUnlockTransferRate = 0;
  caps->dwPlayCpuOverhead = 0;
  return DS_OK;
}

bool VolumeInRange(LONG v) { return v >= DSBVOLUME_MIN && v <= DSBVOLUME_MAX; }
bool PanInRange(LONG p) { return p >= DSBPAN_LEFT && p <= DSBPAN_RIGHT; }

// The primary buffer: its volume is the master gain; Play and Stop only record a state,
// the secondary buffers sound either way. It has no sample memory of its own to lock.
class PrimaryBuffer final : public ComObject<IDirectSoundBuffer> {
 public:
  PrimaryBuffer(std::shared_ptr<SoundMixer> mixer, DWORD flags) : mixer_(std::move(mixer)), flags_(flags) {}

  HRESULT GetCaps(LPDSBCAPS caps) override { return FillCaps(caps, flags_, 0); }
  HRESULT GetCurrentPosition(LPDWORD play, LPDWORD write) override {
    if (play) *play = 0;
    if (write) *write = 0;
    return DS_OK;
  }
  HRESULT GetVolume(LPLONG volume) override {
    if (!volume) return DSERR_INVALIDPARAM;
    if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    MixerLock lock(*mixer_);
    *volume = mixer_->masterLevel;
    return DS_OK;
  }
  // The primary buffer has a master volume only.
  HRESULT GetPan(LPLONG) override { return DSERR_CONTROLUNAVAIL; }
  HRESULT SetPan(LONG) override { return DSERR_CONTROLUNAVAIL; }
  HRESULT GetStatus(LPDWORD status) override {
    if (!status) return DSERR_INVALIDPARAM;
    MixerLock lock(*mixer_);
    *status = mixer_->primaryPlaying ? DSBSTATUS_PLAYING | DSBSTATUS_LOOPING : 0;
    return DS_OK;
  }
  HRESULT Lock(DWORD, DWORD, LPVOID*, LPDWORD, LPVOID*, LPDWORD, DWORD) override { return DSERR_PRIOLEVELNEEDED; }
  HRESULT Unlock(LPVOID, DWORD, LPVOID, DWORD) override { return DSERR_INVALIDCALL; }
  // The primary buffer always loops.
  HRESULT Play(DWORD reserved1, DWORD priority, DWORD flags) override {
    if (reserved1 || priority || !(flags & DSBPLAY_LOOPING)) return DSERR_INVALIDPARAM;
    MixerLock lock(*mixer_);
    mixer_->primaryPlaying = true;
    return DS_OK;
  }
  HRESULT SetCurrentPosition(DWORD) override { return DSERR_INVALIDCALL; }
  HRESULT SetVolume(LONG volume) override {
    if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    if (!VolumeInRange(volume)) return DSERR_INVALIDPARAM;
    const float gain = GainOfLevel(volume);
    MixerLock lock(*mixer_);
    mixer_->masterLevel = volume;
    mixer_->masterGain = gain;
    return DS_OK;
  }
  HRESULT Stop() override {
    MixerLock lock(*mixer_);
    mixer_->primaryPlaying = false;
    return DS_OK;
  }

 private:
  std::shared_ptr<SoundMixer> mixer_;
  DWORD flags_;
};

// An immutable copy of the written sample bytes. Buffers that hold the same bytes (the
// same sound loaded by every render unit) share one copy while any of them holds it.
// Throws std::bad_alloc; `bytes` is left as it was then.
std::shared_ptr<const std::vector<BYTE>> SharedSamples(std::vector<BYTE>&& bytes) {
  const sw::ContentKey key = sw::ContentKey::Of(bytes.data(), bytes.size(), nullptr, 0);
  static std::mutex mutex;
  static auto* shared = new std::map<sw::ContentKey, std::weak_ptr<const std::vector<BYTE>>>;
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (auto found = shared->find(key); found != shared->end()) {
      if (auto samples = found->second.lock(); samples && *samples == bytes) return samples;
      if (found->second.expired()) shared->erase(found);
    }
  }
  auto samples = std::make_shared<const std::vector<BYTE>>(std::move(bytes));
  std::lock_guard<std::mutex> lock(mutex);
  // Keys of sounds no buffer holds any longer go as new ones come.
  std::erase_if(*shared, [](const auto& entry) { return entry.second.expired(); });
  try {
    shared->insert_or_assign(key, samples);
  } catch (const std::bad_alloc&) {
    // Not shared, still played.
  }
  return samples;
}

// A secondary buffer: the mixer voice plays an immutable copy of its sample bytes, made
// at each Unlock. The caller writes into the buffer's own copy, made by the Lock that
// opens writing and handed to the voice by the Unlock that closes it: while nothing is
// being written, the buffer holds its sound only once.
class SecondaryBuffer final : public ComObject<IDirectSoundBuffer8> {
 public:
  // Throws std::bad_alloc.
  SecondaryBuffer(std::shared_ptr<SoundMixer> mixer, DWORD flags, const WAVEFORMATEX& format, DWORD bytes)
      : mixer_(std::move(mixer)), flags_(flags), format_(format), size_(bytes) {
    format_.cbSize = 0;
    voice_.frameCount = bytes / format.nBlockAlign;
    voice_.frameBytes = format.nBlockAlign;
    voice_.decode = FrameDecoderOf(format_);
    // No frames until the first Unlock: the mixer plays the voice as silence meanwhile.
    // Rounded up, so that N source frames take exactly ceil(N x output rate / rate)
    // output frames whenever that ratio is exact.
    const std::uint64_t out = static_cast<std::uint64_t>(mixer_->OutputRate());
    voice_.step = ((std::uint64_t{format.nSamplesPerSec} << 32) + out - 1) / out;
    MixerLock lock(*mixer_);
    mixer_->AddVoice(&voice_);
  }
  ~SecondaryBuffer() override {
    MixerLock lock(*mixer_);
    mixer_->RemoveVoice(&voice_);
  }

  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (object && riid == IID_IDirectSoundBuffer) {
      *object = static_cast<IDirectSoundBuffer*>(this);
      AddRef();
      return S_OK;
    }
    return ComObject<IDirectSoundBuffer8>::QueryInterface(riid, object);
  }

  HRESULT GetCaps(LPDSBCAPS caps) override { return FillCaps(caps, flags_, Size()); }
  HRESULT GetCurrentPosition(LPDWORD play, LPDWORD write) override {
    DWORD at;
    {
      MixerLock lock(*mixer_);
      at = static_cast<DWORD>(voice_.position >> 32) * format_.nBlockAlign;
    }
    if (play) *play = at;
    if (write) *write = at;
    return DS_OK;
  }
  HRESULT GetVolume(LPLONG volume) override {
    if (!volume) return DSERR_INVALIDPARAM;
    if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    *volume = volume_;
    return DS_OK;
  }
  HRESULT GetPan(LPLONG pan) override {
    if (!pan) return DSERR_INVALIDPARAM;
    if (!(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
    *pan = pan_;
    return DS_OK;
  }
  HRESULT GetStatus(LPDWORD status) override {
    if (!status) return DSERR_INVALIDPARAM;
    MixerLock lock(*mixer_);
    *status = voice_.playing ? DSBSTATUS_PLAYING | (voice_.looping ? DSBSTATUS_LOOPING : 0) : 0;
    return DS_OK;
  }

  HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* part1, LPDWORD bytes1, LPVOID* part2, LPDWORD bytes2,
               DWORD flags) override {
    if (!part1 || !bytes1) return DSERR_INVALIDPARAM;
    const DWORD size = Size();
    if (flags & DSBLOCK_ENTIREBUFFER) {
      offset = 0;
      bytes = size;
    } else if (flags & DSBLOCK_FROMWRITECURSOR) {
      GetCurrentPosition(nullptr, &offset);
    }
    if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
    const DWORD first = std::min(bytes, size - offset), second = bytes - first;
    if (second && (!part2 || !bytes2)) return DSERR_INVALIDPARAM;
    if (!writing_) {
      // The bytes as last committed (silence before anything was), now the buffer's own.
      try {
        written_ = played_ ? *played_ : std::vector<BYTE>(size, format_.wBitsPerSample == 8 ? 0x80 : 0);
      } catch (const std::bad_alloc&) {
        return DSERR_OUTOFMEMORY;
      }
      writing_ = true;
    }
    ++openLocks_;
    BYTE* const data = written_.data();
    *part1 = data + offset;
    *bytes1 = first;
    if (part2) *part2 = second ? data : nullptr;
    if (bytes2) *bytes2 = second;
    return DS_OK;
  }
  // Commits what is written so far. The Unlock that closes the last open Lock hands the
  // written bytes over to the voice; one that leaves a Lock open commits a copy.
  HRESULT Unlock(LPVOID part1, DWORD bytes1, LPVOID part2, DWORD bytes2) override {
    const BYTE* data = Bytes();
    if (!Within(part1, bytes1) || (part2 && (part2 != data || !Within(part2, bytes2)))) return DSERR_INVALIDPARAM;
    if (!writing_) return DS_OK;  // nothing written since the last commit
    std::shared_ptr<const std::vector<BYTE>> samples;
    try {
      if (openLocks_ > 1) {
        std::vector<BYTE> copy = written_;
        samples = SharedSamples(std::move(copy));
      } else {
        samples = SharedSamples(std::move(written_));
      }
    } catch (const std::bad_alloc&) {
      return DSERR_OUTOFMEMORY;
    }
    if (openLocks_ > 0) --openLocks_;
    if (openLocks_ == 0) {
      writing_ = false;
      written_ = std::vector<BYTE>();
    }
    played_ = samples;
    {
      MixerLock lock(*mixer_);
      voice_.samples.swap(samples);
    }
    return DS_OK;  // the previous samples are freed here, outside the lock
  }

  HRESULT Play(DWORD reserved1, DWORD priority, DWORD flags) override {
    if (reserved1 || priority) return DSERR_INVALIDPARAM;
    MixerLock lock(*mixer_);
    voice_.playing = true;
    voice_.looping = flags & DSBPLAY_LOOPING;
    return DS_OK;
  }
  HRESULT SetCurrentPosition(DWORD position) override {
    if (position >= Size()) return DSERR_INVALIDPARAM;
    MixerLock lock(*mixer_);
    voice_.position = std::uint64_t{position / format_.nBlockAlign} << 32;
    return DS_OK;
  }
  HRESULT SetVolume(LONG volume) override {
    if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    if (!VolumeInRange(volume)) return DSERR_INVALIDPARAM;
    volume_ = volume;
    ApplyGains();
    return DS_OK;
  }
  HRESULT SetPan(LONG pan) override {
    if (!(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
    if (!PanInRange(pan)) return DSERR_INVALIDPARAM;
    pan_ = pan;
    ApplyGains();
    return DS_OK;
  }
  HRESULT Stop() override {
    MixerLock lock(*mixer_);
    voice_.playing = false;
    return DS_OK;
  }

 private:
  DWORD Size() const { return size_; }
  // The bytes Lock gives: the buffer's own while writing, else those the voice plays
  // (null before the first Lock).
  const BYTE* Bytes() const { return writing_ ? written_.data() : played_ ? played_->data() : nullptr; }
  bool Within(LPVOID p, DWORD n) const {
    const BYTE* data = Bytes();
    const BYTE* b = static_cast<const BYTE*>(p);
    return data && b >= data && b <= data + size_ && n <= static_cast<std::size_t>(data + size_ - b);
  }
  void ApplyGains() {
    const float gain = GainOfLevel(volume_);
    const float left = gain * (pan_ > 0 ? GainOfLevel(-pan_) : 1.0f);
    const float right = gain * (pan_ < 0 ? GainOfLevel(pan_) : 1.0f);
    MixerLock lock(*mixer_);
    voice_.gainLeft = left;
    voice_.gainRight = right;
  }

  std::shared_ptr<SoundMixer> mixer_;
  DWORD flags_;
  WAVEFORMATEX format_;
  DWORD size_;
  // Main thread only (the mixer reads voice_.samples): the bytes being written between a
  // Lock and the Unlock that closes it, and the bytes last committed, the voice's.
  std::vector<BYTE> written_;
  bool writing_ = false;
  unsigned openLocks_ = 0;
  std::shared_ptr<const std::vector<BYTE>> played_;
  SoundVoice voice_;
  LONG volume_ = 0;
  LONG pan_ = 0;
};

class DirectSound final : public ComObject<IDirectSound8> {
 public:
  explicit DirectSound(std::shared_ptr<SoundMixer> mixer) : mixer_(std::move(mixer)) {}

  HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, LPUNKNOWN outer) override {
    if (!buffer) return DSERR_INVALIDPARAM;
    *buffer = nullptr;
    if (outer) return DSERR_NOAGGREGATION;
    if (!desc || (desc->dwSize != kDsBufferDescSizeWin32 && desc->dwSize != sizeof(DSBUFFERDESC)))
      return DSERR_INVALIDPARAM;
    try {
      if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
        if (desc->dwBufferBytes != 0 || desc->lpwfxFormat) return DSERR_INVALIDPARAM;
        *buffer = new PrimaryBuffer(mixer_, desc->dwFlags);
        return DS_OK;
      }
      if (!desc->lpwfxFormat) return DSERR_INVALIDPARAM;
      const WAVEFORMATEX format = *desc->lpwfxFormat;
      if (!IsPlayableWaveFormat(format)) return DSERR_BADFORMAT;
      if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX ||
          desc->dwBufferBytes < format.nBlockAlign)
        return DSERR_INVALIDPARAM;
      *buffer = new SecondaryBuffer(mixer_, desc->dwFlags, format, desc->dwBufferBytes);
      return DS_OK;
    } catch (const std::bad_alloc&) {
      return DSERR_OUTOFMEMORY;
    }
  }

  HRESULT SetCooperativeLevel(HWND, DWORD level) override {
    return level >= DSSCL_NORMAL && level <= DSSCL_WRITEPRIMARY ? DS_OK : DSERR_INVALIDPARAM;
  }

 private:
  std::shared_ptr<SoundMixer> mixer_;
};

}  // namespace

HRESULT CreateDirectSoundOnMixer(std::shared_ptr<SoundMixer> mixer, IDirectSound8** ds) {
  if (!ds) return DSERR_INVALIDPARAM;
  *ds = nullptr;
  if (!mixer) return DSERR_NODRIVER;
  *ds = new (std::nothrow) DirectSound(std::move(mixer));
  return *ds ? DS_OK : DSERR_OUTOFMEMORY;
}

HRESULT DirectSoundCreate8(LPCGUID device, LPDIRECTSOUND8* ds, LPUNKNOWN outer) {
  if (!ds) return DSERR_INVALIDPARAM;
  *ds = nullptr;
  if (outer) return DSERR_NOAGGREGATION;
  if (device) return DSERR_NODRIVER;  // only the default output exists
  return CreateDirectSoundOnMixer(SoundMixer::OpenDevice(), ds);
}
