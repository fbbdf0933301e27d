// Feeds arbitrary bytes to the memory-file chunk functions and the WAV reader. Whatever
// the reader accepts must lie within the bytes given and must play through a sound buffer
// into finite output within [-1, 1].
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/dsound/dsound.h"
#include "platform/dsound/sound_mixer.h"
#include "platform/win32/mmio.h"

namespace {

// Walks every chunk, entering RIFF and LIST chunks, the way a generic reader would.
void Walk(HMMIO h, const MMCKINFO* parent, int depth, std::size_t size) {
  MMCKINFO ck{};
  for (int n = 0; n < 64 && mmioDescend(h, &ck, parent, 0) == MMSYSERR_NOERROR; ++n) {
    if (ck.dwDataOffset > size) std::abort();
    char buf[16];
    const LONG got = mmioRead(h, buf, sizeof buf);
    if (got < 0 || got > static_cast<LONG>(sizeof buf)) std::abort();
    if ((ck.ckid == FOURCC_RIFF || ck.ckid == FOURCC_LIST) && depth < 4) {
      mmioSeek(h, static_cast<LONG>(ck.dwDataOffset + 4), SEEK_SET);
      Walk(h, &ck, depth + 1, size);
    }
    if (mmioAscend(h, &ck, 0) != MMSYSERR_NOERROR) std::abort();
  }
}

// One mixer without a device, rendered by hand, and the sound device object over it.
struct Player {
  std::shared_ptr<SoundMixer> mixer = std::make_shared<SoundMixer>(48000);
  IDirectSound8* ds = nullptr;
  Player() {
    if (CreateDirectSoundOnMixer(mixer, &ds) != DS_OK) std::abort();
  }
};

Player& ThePlayer() {
  static Player player;
  return player;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0x7FFFFFFF) return 0;
  std::vector<char> copy(data, data + size);  // an exact-size block, so reads past it are caught
  MMIOINFO info{};
  info.fccIOProc = FOURCC_MEM;
  info.pchBuffer = copy.data();
  info.cchBuffer = static_cast<LONG>(size);
  if (HMMIO h = mmioOpenW(nullptr, &info, MMIO_READ)) {
    Walk(h, nullptr, 0, size);
    mmioClose(h, 0);
  }

  WaveFile wave;
  if (!ReadWaveFile(copy.data(), size, &wave)) return 0;
  const BYTE* begin = reinterpret_cast<const BYTE*>(copy.data());
  if (!IsPlayableWaveFormat(wave.format) || wave.bytes < DSBSIZE_MIN || wave.bytes % wave.format.nBlockAlign ||
      wave.samples < begin || wave.samples + wave.bytes > begin + size)
    std::abort();

  DSBUFFERDESC desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN;
  desc.dwBufferBytes = wave.bytes;
  desc.lpwfxFormat = &wave.format;
  Player& player = ThePlayer();
  IDirectSoundBuffer* buffer = nullptr;
  if (player.ds->CreateSoundBuffer(&desc, &buffer, nullptr) != DS_OK) std::abort();
  LPVOID p1 = nullptr, p2 = nullptr;
  DWORD n1 = 0, n2 = 0;
  if (buffer->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER) != DS_OK || n1 != wave.bytes) std::abort();
  std::memcpy(p1, wave.samples, n1);
  if (buffer->Unlock(p1, n1, p2, n2) != DS_OK) std::abort();
  buffer->SetPan(static_cast<LONG>(size % 20001) - 10000);
  buffer->Play(0, 0, size % 2 ? DSBPLAY_LOOPING : 0);
  float out[2 * 256];
  player.mixer->Render(out, 256);
  for (float v : out)
    if (!std::isfinite(v) || v < -1.0f || v > 1.0f) std::abort();
  buffer->Release();
  return 0;
}
