// The sound device on SDL audio: the dummy driver the tests run with, the disk driver
// (real output reaching the device) and no driver at all.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/dsound/dsound.h"
#include "tests/support/disk_audio.h"
#include "tests/support/scoped_env.h"

namespace {

using sw_test::ScopedEnv;

// What the host does at start: device, cooperative level, primary buffer playing looped.
void StartLikeTheHost(ComPtr<IDirectSound8>& ds, ComPtr<IDirectSoundBuffer>& primary) {
  // A null GUID asks for the default device; the SDL driver behind it comes from SDL_AUDIODRIVER,
  // which each test sets first through ScopedEnv.
  ASSERT_EQ(DirectSoundCreate8(nullptr, ds.ReleaseAndGetAddressOf(), nullptr), DS_OK);
  ASSERT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DS_OK);
  DSBUFFERDESC desc{};
  desc.dwSize = 36;
  // These are the same flags as kPrimaryFlags in the buffer tests: a primary buffer with volume
  // control, so it takes no byte count and no format.
  desc.dwFlags = 0x4081;
  ASSERT_EQ(ds->CreateSoundBuffer(&desc, primary.ReleaseAndGetAddressOf(), nullptr), DS_OK);
  // The primary buffer is accepted only when it plays looped; a one-shot Play on it is refused.
  ASSERT_EQ(primary->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
}

// Creates a secondary buffer with volume and pan control (0x40C0, as kSecondaryFlags) holding 4800
// mono 32-bit float frames at 48 kHz, which is 0.1 s or 19200 bytes, every sample equal to value.
ComPtr<IDirectSoundBuffer> ConstantBuffer(IDirectSound8* ds, float value) {
  WAVEFORMATEX f{};
  f.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
  f.nChannels = 1;
  f.nSamplesPerSec = 48000;
  f.wBitsPerSample = 32;
  f.nBlockAlign = 4;
  f.nAvgBytesPerSec = 192000;
  DSBUFFERDESC desc{};
  desc.dwSize = 36;
  desc.dwFlags = 0x40C0;
  desc.dwBufferBytes = 4 * 4800;
  desc.lpwfxFormat = &f;
  ComPtr<IDirectSoundBuffer> b;
  EXPECT_EQ(ds->CreateSoundBuffer(&desc, b.ReleaseAndGetAddressOf(), nullptr), DS_OK);
  // Creation failures are only recorded with EXPECT, so a null buffer is handed back for the
  // caller's ASSERT_TRUE to stop on.
  if (!b) return b;
  LPVOID p;
  DWORD n;
  // DSBLOCK_ENTIREBUFFER ignores the offset and size given, so n comes back as all 19200 bytes and
  // v holds 4800 floats.
  EXPECT_EQ(b->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
  std::vector<float> v(n / 4, value);
  std::memcpy(p, v.data(), n);
  EXPECT_EQ(b->Unlock(p, n, nullptr, 0), DS_OK);
  return b;
}

TEST(SoundDevice, StartsOnTheDummyDriver) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  ComPtr<IDirectSound8> ds;
  ComPtr<IDirectSoundBuffer> primary;
  StartLikeTheHost(ds, primary);
  ComPtr<IDirectSoundBuffer> b = ConstantBuffer(ds.Get(), 0.25f);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  DWORD status = 0;
  EXPECT_EQ(b->GetStatus(&status), DS_OK);
  // After a looping Play, both the playing and the looping bits are set.
  EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  // Buffers may outlive the device object (static finalisers release in any order).
  ds.Reset();
  primary.Reset();
  // Stop must still succeed on a buffer whose device object and primary buffer are already
  // released.
  EXPECT_EQ(b->Stop(), DS_OK);
}

TEST(SoundDevice, OutputReachesTheDiskDriver) {
  // The process id in the name keeps concurrent test runs from sharing one output file.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("sw-dsound-" + std::to_string(getpid()) + ".raw");
  // Clears a file left by an earlier run with the same id, so only this run's output is searched.
  std::filesystem::remove(file);
  ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  ScopedEnv out("SDL_DISKAUDIOFILE", file.string());
  ComPtr<IDirectSound8> ds;
  ComPtr<IDirectSoundBuffer> primary;
  StartLikeTheHost(ds, primary);
  ComPtr<IDirectSoundBuffer> b = ConstantBuffer(ds.Get(), 0.25f);
  ASSERT_TRUE(b);
  // A master level of -2000 is a gain of 0.1, so the mixed sample is 0.25 × 0.1 = 0.025, the value
  // the watch looks for.
  ASSERT_EQ(primary->SetVolume(-2000), DS_OK);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  // The device writes float stereo: wait (generously) until the mixed value arrives.
  const bool found = sw_test::DiskAudioWatch(file).WaitForFrame(0.025f, 1e-6f);
  // Everything is released before the file is removed, and found is checked only afterwards, so
  // the file goes away even when the value never arrived.
  b.Reset();
  primary.Reset();
  ds.Reset();
  std::filesystem::remove(file);
  EXPECT_TRUE(found);
}

TEST(SoundDevice, NoAudioDriverMeansNoDriver) {
  ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
  // ds starts non-null so the test can see the failed create write null back.
  IDirectSound8* ds = reinterpret_cast<IDirectSound8*>(0x1);
  EXPECT_EQ(DirectSoundCreate8(nullptr, &ds, nullptr), DSERR_NODRIVER);
  EXPECT_EQ(ds, nullptr);
  // An explicit device GUID fails the same way when no driver opens.
  const GUID other = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  EXPECT_EQ(DirectSoundCreate8(&other, &ds, nullptr), DSERR_NODRIVER);
  // A null out pointer is reported as an invalid parameter, not as a missing driver.
  EXPECT_EQ(DirectSoundCreate8(nullptr, nullptr, nullptr), DSERR_INVALIDPARAM);
}

}  // namespace
