// Sound buffers over a mixer without a device: the test renders the output itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "platform/dsound/dsound.h"
#include "platform/dsound/sample_decode.h"
#include "platform/dsound/sound_mixer.h"

namespace {

constexpr DWORD kSecondaryFlags = DSBCAPS_STICKYFOCUS | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN;  // 0x40C0
// The primary buffer has volume control but no pan control, so its SetPan answers
// DSERR_CONTROLUNAVAIL.
constexpr DWORD kPrimaryFlags = DSBCAPS_STICKYFOCUS | DSBCAPS_CTRLVOLUME | DSBCAPS_PRIMARYBUFFER;  // 0x4081

// Builds a format whose block align is channels × bits / 8. For example, stereo 16-bit gives 4
// bytes and, at 44100 Hz, 176400 bytes per second; 4-bit mono rounds down to an align of 0.
WAVEFORMATEX Format(WORD tag, WORD channels, DWORD rate, WORD bits) {
  WAVEFORMATEX f{};
  f.wFormatTag = tag;
  f.nChannels = channels;
  f.nSamplesPerSec = rate;
  f.wBitsPerSample = bits;
  f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
  f.nAvgBytesPerSec = rate * f.nBlockAlign;
  return f;
}

// Copies the floats' raw bytes, in host order, for writing into a buffer.
std::vector<BYTE> Floats(const std::vector<float>& v) {
  std::vector<BYTE> b(v.size() * 4);
  std::memcpy(b.data(), v.data(), b.size());
  return b;
}

// Each test gets its own mixer at 48000 Hz with no device behind it. The DirectSound object is
// bound to that mixer, and nothing is produced until a test calls Render.
class SoundBufferTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CreateDirectSoundOnMixer(mixer_, ds_.ReleaseAndGetAddressOf()), DS_OK);
    ASSERT_EQ(ds_->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DS_OK);
  }

  // The format is copied to a local so the description points at storage that lives through the
  // call; expected lets a test check refused descriptions.
  ComPtr<IDirectSoundBuffer> Create(const WAVEFORMATEX& format, DWORD bytes, DWORD flags = kSecondaryFlags,
                                    HRESULT expected = DS_OK) {
    DSBUFFERDESC desc{};
    desc.dwSize = kDsBufferDescSizeWin32;
    desc.dwFlags = flags;
    desc.dwBufferBytes = bytes;
    WAVEFORMATEX f = format;
    desc.lpwfxFormat = &f;
    ComPtr<IDirectSoundBuffer> b;
    EXPECT_EQ(ds_->CreateSoundBuffer(&desc, b.ReleaseAndGetAddressOf(), nullptr), expected);
    return b;
  }

  // A buffer holding the bytes, written the way the sound effects fill one.
  ComPtr<IDirectSoundBuffer> Filled(const WAVEFORMATEX& format, const std::vector<BYTE>& bytes) {
    ComPtr<IDirectSoundBuffer> b = Create(format, static_cast<DWORD>(bytes.size()));
    if (!b) return b;
    LPVOID p1 = nullptr, p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    // Locking the whole buffer from offset 0 does not wrap, so the lock must come back as one part
    // covering every byte, with no second pointer.
    EXPECT_EQ(b->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DS_OK);
    EXPECT_EQ(n1, bytes.size());
    EXPECT_EQ(p2, nullptr);
    std::memcpy(p1, bytes.data(), n1);
    EXPECT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
    return b;
  }
  // At the default rate of 48000, each source frame is exactly one output frame, so rendered
  // samples line up with the input.
  ComPtr<IDirectSoundBuffer> MonoFloat(const std::vector<float>& samples, DWORD rate = 48000) {
    return Filled(Format(WAVE_FORMAT_IEEE_FLOAT, 1, rate, 32), Floats(samples));
  }
  // A primary buffer description carries no byte count and no format.
  ComPtr<IDirectSoundBuffer> Primary() {
    DSBUFFERDESC desc{};
    desc.dwSize = kDsBufferDescSizeWin32;
    desc.dwFlags = kPrimaryFlags;
    ComPtr<IDirectSoundBuffer> b;
    EXPECT_EQ(ds_->CreateSoundBuffer(&desc, b.ReleaseAndGetAddressOf(), nullptr), DS_OK);
    return b;
  }

  // Renders frames; returns interleaved left, right.
  std::vector<float> Render(std::size_t frames) {
    // The output is filled with 123 beforehand, so any sample the mixer fails to write shows up
    // instead of passing as silence.
    std::vector<float> out(2 * frames, 123.0f);
    mixer_->Render(out.data(), frames);
    return out;
  }
  DWORD Status(IDirectSoundBuffer* b) {
    // 0xDEAD remains only if GetStatus writes nothing, which would then fail the status checks.
    DWORD s = 0xDEAD;
    EXPECT_EQ(b->GetStatus(&s), DS_OK);
    return s;
  }

  std::shared_ptr<SoundMixer> mixer_ = std::make_shared<SoundMixer>(48000);
  ComPtr<IDirectSound8> ds_;
};

TEST_F(SoundBufferTest, VolumePanAndMasterGains) {
  struct Case {
    LONG volume, pan, master;
    double left, right;  // gains applied to the sample
  };
  // Levels are hundredths of a decibel, with gain = 10^(level / 2000): -2000 gives 0.1 and -10000
  // gives exactly 0. A positive pan lowers the left side by pan, a negative pan lowers the right
  // side by -pan, and the master level adds to both. For example, volume -2000, pan -2000 and
  // master -4000 put the left at -6000 (0.001) and the right at -8000 (0.0001).
  const Case cases[] = {
      {0, 0, 0, 1, 1},
      {-2000, 0, 0, 0.1, 0.1},
      {-6000, 0, 0, 0.001, 0.001},
      {-5000, 0, 0, std::pow(10.0, -2.5), std::pow(10.0, -2.5)},
      {-10000, 0, 0, 0, 0},
      {0, 2000, 0, 0.1, 1},
      {0, -4000, 0, 1, 0.01},
      {0, 10000, 0, 0, 1},
      {0, -10000, 0, 1, 0},
      {-2000, 5000, 0, 0.1 * std::pow(10.0, -2.5), 0.1},
      {0, 0, -2000, 0.1, 0.1},
      {-2000, -2000, -4000, 0.001, 0.0001},
      {0, 0, -10000, 0, 0},
  };
  ComPtr<IDirectSoundBuffer> primary = Primary();
  ComPtr<IDirectSoundBuffer> b = MonoFloat({0.5f, 0.5f, 0.5f, 0.5f});
  // Looping keeps the buffer sounding through every case, since each Render(1) moves it on by one
  // frame.
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "volume " << c.volume << " pan " << c.pan << " master " << c.master);
    ASSERT_EQ(b->SetVolume(c.volume), DS_OK);
    ASSERT_EQ(b->SetPan(c.pan), DS_OK);
    ASSERT_EQ(primary->SetVolume(c.master), DS_OK);
    // Each change takes effect in the very next rendered frame.
    const std::vector<float> out = Render(1);
    // The tolerance is relative to the expected value, so a zero gain must produce exactly zero.
    EXPECT_NEAR(out[0], 0.5 * c.left, 0.5 * c.left * 1e-6);
    EXPECT_NEAR(out[1], 0.5 * c.right, 0.5 * c.right * 1e-6);
    // Starting at 1 checks that each getter writes back, including levels of 0.
    LONG v = 1, p = 1, m = 1;
    EXPECT_EQ(b->GetVolume(&v), DS_OK);
    EXPECT_EQ(b->GetPan(&p), DS_OK);
    EXPECT_EQ(primary->GetVolume(&m), DS_OK);
    EXPECT_EQ(v, c.volume);
    EXPECT_EQ(p, c.pan);
    EXPECT_EQ(m, c.master);
  }
}

TEST_F(SoundBufferTest, BuffersOfTheSameSoundEachPlayTheirOwnSamplesAfterOneIsRewritten) {
  ComPtr<IDirectSoundBuffer> primary = Primary();
  // Both buffers start with identical bytes; the steps check that rewriting one never changes what
  // the other plays, whichever of the two is rewritten.
  ComPtr<IDirectSoundBuffer> a = MonoFloat({0.25f, 0.25f});
  ComPtr<IDirectSoundBuffer> b = MonoFloat({0.25f, 0.25f});
  ASSERT_TRUE(a && b);
  ASSERT_EQ(a->SetPan(-10000), DS_OK);  // a on the left only
  ASSERT_EQ(b->SetPan(10000), DS_OK);   // b on the right only
  ASSERT_EQ(a->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  struct Step {
    const char* what;
    IDirectSoundBuffer* rewritten;
    float sample, left, right;
  };
  const Step steps[] = {
      {"both alike", nullptr, 0, 0.25f, 0.25f},
      {"b rewritten", b.Get(), -0.5f, 0.25f, -0.5f},
      {"a rewritten like b", a.Get(), -0.5f, -0.5f, -0.5f},
      {"a rewritten again", a.Get(), 0.75f, 0.75f, -0.5f},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.rewritten) {
      LPVOID p1 = nullptr;
      DWORD n1 = 0;
      // The whole buffer is two floats, 8 bytes; both frames get the same sample, so the looping
      // position does not matter.
      ASSERT_EQ(s.rewritten->Lock(0, 0, &p1, &n1, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
      const std::vector<BYTE> bytes = Floats({s.sample, s.sample});
      std::memcpy(p1, bytes.data(), n1);
      ASSERT_EQ(s.rewritten->Unlock(p1, n1, nullptr, 0), DS_OK);
    }
    const std::vector<float> out = Render(1);
    EXPECT_FLOAT_EQ(out[0], s.left);
    EXPECT_FLOAT_EQ(out[1], s.right);
  }
}

TEST_F(SoundBufferTest, OutOfRangeLevelsAreRefusedAndChangeNothing) {
  ComPtr<IDirectSoundBuffer> primary = Primary();
  ComPtr<IDirectSoundBuffer> b = MonoFloat({0.5f, 0.5f, 0.5f, 0.5f});
  // Known settings come first, so the refused calls below can be seen to leave them untouched.
  ASSERT_EQ(b->SetVolume(-3000), DS_OK);
  ASSERT_EQ(b->SetPan(1000), DS_OK);
  ASSERT_EQ(primary->SetVolume(-1000), DS_OK);
  // Volume is accepted only from -10000 to 0, on the secondary and the primary alike; 1 and -10001
  // lie just outside, and the LONG extremes far outside.
  for (LONG v : {1, 100, -10001, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()}) {
    EXPECT_EQ(b->SetVolume(v), DSERR_INVALIDPARAM) << v;
    EXPECT_EQ(primary->SetVolume(v), DSERR_INVALIDPARAM) << v;
  }
  // Pan is accepted from -10000 to 10000.
  for (LONG p : {10001, -10001, std::numeric_limits<LONG>::min()}) EXPECT_EQ(b->SetPan(p), DSERR_INVALIDPARAM) << p;
  LONG v = 0, p = 0, m = 0;
  b->GetVolume(&v);
  b->GetPan(&p);
  primary->GetVolume(&m);
  EXPECT_EQ(v, -3000);
  EXPECT_EQ(p, 1000);
  EXPECT_EQ(m, -1000);
  b->Play(0, 0, 0);
  const std::vector<float> out = Render(1);
  // Left: volume -3000, plus master -1000, plus the pan of 1000 taken off the left, gives -5000,
  // i.e. 10^-2.5. Right: -4000, i.e. 0.01.
  EXPECT_NEAR(out[0], 0.5 * std::pow(10.0, -4000 / 2000.0 - 0.5), 1e-7);
  EXPECT_NEAR(out[1], 0.5 * std::pow(10.0, -4000 / 2000.0), 1e-7);

  // Controls the buffer was not created with.
  ComPtr<IDirectSoundBuffer> plain = Create(Format(WAVE_FORMAT_PCM, 1, 8000, 16), 8, 0);
  EXPECT_EQ(plain->SetVolume(0), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(plain->SetPan(0), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(primary->SetPan(0), DSERR_CONTROLUNAVAIL);
}

TEST_F(SoundBufferTest, CreationChecksTheDescription) {
  const WAVEFORMATEX pcm = Format(WAVE_FORMAT_PCM, 2, 44100, 16);
  ComPtr<IDirectSoundBuffer> made = Create(pcm, 4);
  DSBCAPS caps{};
  caps.dwSize = sizeof caps;
  ASSERT_EQ(made->GetCaps(&caps), DS_OK);
  EXPECT_EQ(caps.dwBufferBytes, 4u);
  // The caps report the requested flags with DSBCAPS_LOCSOFTWARE added, and the exact byte count.
  EXPECT_EQ(caps.dwFlags, kSecondaryFlags | DSBCAPS_LOCSOFTWARE);
  // 3 bytes is not a whole number of 4-byte frames.
  Create(pcm, 3, kSecondaryFlags, DSERR_INVALIDPARAM);
  Create(pcm, DSBSIZE_MAX + 1, kSecondaryFlags, DSERR_INVALIDPARAM);
  Create(Format(WAVE_FORMAT_PCM, 8, 8000, 32), 16, kSecondaryFlags, DSERR_INVALIDPARAM);  // under one frame
  // Tag 2 is neither PCM nor IEEE float here, and its block align works out to 0.
  Create(Format(2, 1, 8000, 4), 100, kSecondaryFlags, DSERR_BADFORMAT);
  // The extensible tag is refused even when the other fields are plain PCM.
  Create(Format(WAVE_FORMAT_EXTENSIBLE, 2, 44100, 16), 100, kSecondaryFlags, DSERR_BADFORMAT);
  // A rate of 99 is refused, while ResamplingToTheOutputRate plays a buffer at 100.
  Create(Format(WAVE_FORMAT_PCM, 2, 99, 16), 100, kSecondaryFlags, DSERR_BADFORMAT);

  DSBUFFERDESC desc{};
  desc.dwFlags = kPrimaryFlags;
  // b is non-null on entry, so the first refusal can be seen to write null back.
  IDirectSoundBuffer* b = reinterpret_cast<IDirectSoundBuffer*>(0x1);
  EXPECT_EQ(ds_->CreateSoundBuffer(&desc, &b, nullptr), DSERR_INVALIDPARAM);  // dwSize 0
  EXPECT_EQ(b, nullptr);
  desc.dwSize = sizeof(DSBUFFERDESC);
  desc.dwBufferBytes = 4;
  EXPECT_EQ(ds_->CreateSoundBuffer(&desc, &b, nullptr), DSERR_INVALIDPARAM);  // primary with bytes
  desc.dwBufferBytes = 0;
  // Any non-null outer object is refused; this pointer is only passed along, never used as an
  // object.
  EXPECT_EQ(ds_->CreateSoundBuffer(&desc, &b, reinterpret_cast<IUnknown*>(this)), DSERR_NOAGGREGATION);
  desc.dwFlags = kSecondaryFlags;
  desc.dwBufferBytes = 4;
  EXPECT_EQ(ds_->CreateSoundBuffer(&desc, &b, nullptr), DSERR_INVALIDPARAM);  // no format
  EXPECT_EQ(ds_->CreateSoundBuffer(nullptr, &b, nullptr), DSERR_INVALIDPARAM);
  EXPECT_EQ(ds_->CreateSoundBuffer(&desc, nullptr, nullptr), DSERR_INVALIDPARAM);
  // A cooperative level of 0 is refused.
  EXPECT_EQ(ds_->SetCooperativeLevel(nullptr, 0), DSERR_INVALIDPARAM);
}

TEST_F(SoundBufferTest, BuffersMixAndTheSumIsClamped) {
  ComPtr<IDirectSoundBuffer> a = MonoFloat({0.25f, 0.75f, -0.75f, 0.0f});
  ComPtr<IDirectSoundBuffer> b = MonoFloat({0.5f, 0.5f, -0.5f, 0.0f});
  // Both buffers play once at full gain: 0.25 + 0.5 = 0.75 passes, 0.75 + 0.5 = 1.25 clamps to 1,
  // and -1.25 clamps to -1.
  a->Play(0, 0, 0);
  b->Play(0, 0, 0);
  const std::vector<float> out = Render(4);
  const float expected[] = {0.75f, 1.0f, -1.0f, 0.0f};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(out[2 * i], expected[i]) << i;
    EXPECT_FLOAT_EQ(out[2 * i + 1], expected[i]) << i;
  }
}

TEST_F(SoundBufferTest, FloatSamplesFarBeyondFullScaleStayWithinRange) {
  // Interpolating between such neighbours must not overflow into inf - inf.
  ComPtr<IDirectSoundBuffer> b = MonoFloat({3e38f, -3e38f, 3e38f, -3e38f}, 24000);
  b->Play(0, 0, 0);
  const std::vector<float> out = Render(8);
  // At 24000 Hz every source frame lasts two output frames. Samples are clamped to ±1 before
  // interpolating, so the midpoints are 0. The last frame of a one-shot has no successor and is
  // held, giving -1 at output 7, after which the buffer has ended.
  const float expected[] = {1, 0, -1, 0, 1, 0, -1, -1};
  for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(out[2 * i], expected[i]) << i;
}

TEST_F(SoundBufferTest, OneShotStopsAtTheEndAndLoopingWraps) {
  ComPtr<IDirectSoundBuffer> b = MonoFloat({0.1f, 0.2f, 0.3f, 0.4f});
  // A one-shot plays its 4 frames once, and the rest of the render is silence.
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  EXPECT_EQ(Status(b.Get()), DSBSTATUS_PLAYING);
  std::vector<float> out = Render(6);
  const float once[] = {0.1f, 0.2f, 0.3f, 0.4f, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(out[2 * i], once[i]) << i;
  EXPECT_EQ(Status(b.Get()), 0u);
  DWORD play = 1;
  b->GetCurrentPosition(&play, nullptr);
  EXPECT_EQ(play, 0u);  // rewound: a new Play sounds again

  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  EXPECT_EQ(Status(b.Get()), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  // After the one-shot ended it sits at frame 0, so the looped play starts from the beginning and
  // wraps after frame 4.
  out = Render(6);
  const float looped[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.1f, 0.2f};
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(out[2 * i], looped[i]) << i;

  // Play on a playing buffer keeps its place and only replaces the looping flag.
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  EXPECT_EQ(Status(b.Get()), DSBSTATUS_PLAYING);
  // Six looped frames left the position at frame 2 (6 mod 4), so what remains is 0.3 and 0.4, then
  // the end.
  out = Render(3);
  const float rest[] = {0.3f, 0.4f, 0};
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(out[2 * i], rest[i]) << i;
  EXPECT_EQ(Status(b.Get()), 0u);
  // A nonzero first argument or a nonzero priority is refused.
  EXPECT_EQ(b->Play(1, 0, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->Play(0, 1, 0), DSERR_INVALIDPARAM);
}

TEST_F(SoundBufferTest, ABufferNeverWrittenPlaysSilenceAndStillMovesOn) {
  // 16-bit stereo at the output rate: 4 frames of zero samples until something is written.
  ComPtr<IDirectSoundBuffer> b = Create(Format(WAVE_FORMAT_PCM, 2, 48000, 16), 16);
  ASSERT_TRUE(b);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  std::vector<float> out = Render(3);
  for (float v : out) EXPECT_EQ(v, 0.0f);
  DWORD play = 0;
  b->GetCurrentPosition(&play, nullptr);
  // Three 4-byte frames played from offset 0 leave the play cursor at byte 12.
  EXPECT_EQ(play, 3u * 4u);
  // Clearing the looping flag lets the buffer play its last frame and stop within this render.
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  out = Render(3);
  for (float v : out) EXPECT_EQ(v, 0.0f);
  EXPECT_EQ(Status(b.Get()), 0u);  // stopped at its end
}

TEST_F(SoundBufferTest, StopKeepsThePositionAndPlayResumesThere) {
  // Four stereo frames of little-endian 16-bit samples, 0x1000, 0x2000, 0x3000 and 0x4000, on both
  // channels.
  ComPtr<IDirectSoundBuffer> b = Filled(Format(WAVE_FORMAT_PCM, 2, 48000, 16),
                                        {0, 0x10, 0, 0x10, 0, 0x20, 0, 0x20, 0, 0x30, 0, 0x30, 0, 0x40, 0, 0x40});
  b->Play(0, 0, DSBPLAY_LOOPING);
  // Two frames have played, so the position is byte 8.
  Render(2);
  ASSERT_EQ(b->Stop(), DS_OK);
  // A stopped buffer adds nothing to the mix.
  EXPECT_EQ(Render(3), std::vector<float>(6, 0.0f));
  DWORD play = 0, write = 0;
  ASSERT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
  EXPECT_EQ(play, 8u);
  b->Play(0, 0, 0);
  // Play resumes at frame 2, which is 0x3000 / 32768 = 0.375.
  EXPECT_FLOAT_EQ(Render(1)[0], 0x3000 / 32768.0f);

  // SetCurrentPosition takes whole frames within the buffer.
  b->Stop();
  EXPECT_EQ(b->SetCurrentPosition(7), DS_OK);  // inside the second frame
  b->GetCurrentPosition(&play, nullptr);
  // 7 is rounded down to the start of its frame, byte 4.
  EXPECT_EQ(play, 4u);
  // 16 equals the buffer size, one past the last byte, so it is refused and the position does not
  // move.
  EXPECT_EQ(b->SetCurrentPosition(16), DSERR_INVALIDPARAM);
  b->GetCurrentPosition(&play, nullptr);
  EXPECT_EQ(play, 4u);
}

TEST_F(SoundBufferTest, PrimaryBufferPlayAndStopOnlyRecordAStateAndItsVolumeMutes) {
  ComPtr<IDirectSoundBuffer> primary = Primary();
  ComPtr<IDirectSoundBuffer> b = MonoFloat({0.5f, 0.5f, 0.5f, 0.5f});
  b->Play(0, 0, DSBPLAY_LOOPING);
  // The primary buffer's status is its own: a playing secondary does not make it report playing.
  EXPECT_EQ(Status(primary.Get()), 0u);
  ASSERT_EQ(primary->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  EXPECT_EQ(Status(primary.Get()), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  ASSERT_EQ(primary->Stop(), DS_OK);
  EXPECT_EQ(Status(primary.Get()), 0u);
  EXPECT_FLOAT_EQ(Render(1)[0], 0.5f);  // the secondary still sounds
  ASSERT_EQ(primary->SetVolume(DSBVOLUME_MIN), DS_OK);
  // The master volume at DSBVOLUME_MIN silences everything mixed, whether or not the primary is
  // playing.
  EXPECT_EQ(Render(2), std::vector<float>(4, 0.0f));
  EXPECT_EQ(primary->Play(0, 0, 0), DSERR_INVALIDPARAM);  // the primary buffer always loops

  LPVOID p = nullptr;
  DWORD n = 0;
  // The primary buffer's bytes cannot be locked at the DSSCL_NORMAL level the fixture sets.
  EXPECT_EQ(primary->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DSERR_PRIOLEVELNEEDED);
  EXPECT_EQ(primary->SetCurrentPosition(0), DSERR_INVALIDCALL);
  // as8 is non-null on entry, so the refused query can be seen to write null.
  void* as8 = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(primary->QueryInterface(IID_IDirectSoundBuffer8, &as8), E_NOINTERFACE);
  EXPECT_EQ(as8, nullptr);
}

TEST_F(SoundBufferTest, SecondaryAnswersBuffer8AsTheSameObject) {
  ComPtr<IDirectSoundBuffer> b = MonoFloat({0.5f, 0.5f, 0.5f, 0.5f});
  ComPtr<IDirectSoundBuffer8> b8;
  ASSERT_EQ(b->QueryInterface(IID_IDirectSoundBuffer8, reinterpret_cast<void**>(b8.ReleaseAndGetAddressOf())), S_OK);
  b.Reset();  // the Buffer8 reference alone keeps it alive
  ASSERT_EQ(b8->Play(0, 0, 0), DS_OK);
  ComPtr<IDirectSoundBuffer8> shared = b8;  // a description clone shares the buffer
  b8.Reset();
  // Only the shared copy holds the object now, and it is still playing.
  EXPECT_FLOAT_EQ(Render(1)[0], 0.5f);
  ComPtr<IDirectSoundBuffer> back;
  EXPECT_EQ(shared->QueryInterface(IID_IDirectSoundBuffer, reinterpret_cast<void**>(back.ReleaseAndGetAddressOf())), S_OK);
  // Querying back yields the very same object pointer.
  EXPECT_EQ(static_cast<IDirectSoundBuffer*>(shared.Get()), back.Get());
}

TEST_F(SoundBufferTest, LockGivesTwoPartsAcrossTheEndAndUnlockCommits) {
  ComPtr<IDirectSoundBuffer> b = MonoFloat({0.1f, 0.2f, 0.3f, 0.4f});
  LPVOID p1, p2;
  DWORD n1, n2;
  // The buffer is 16 bytes, so locking 12 from byte 8 wraps: the first part is bytes 8 to 15
  // (frames 2 and 3), the second is bytes 0 to 3 (frame 0).
  ASSERT_EQ(b->Lock(8, 12, &p1, &n1, &p2, &n2, 0), DS_OK);
  EXPECT_EQ(n1, 8u);
  EXPECT_EQ(n2, 4u);
  const float high[3] = {0.7f, 0.8f, 0.6f};
  // Frames 2 and 3 become 0.7 and 0.8, and frame 0 becomes 0.6.
  std::memcpy(p1, high, 8);
  std::memcpy(p2, high + 2, 4);
  b->Play(0, 0, 0);
  EXPECT_FLOAT_EQ(Render(1)[0], 0.1f);  // nothing reaches the mixer before Unlock
  ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
  const std::vector<float> out = Render(3);
  EXPECT_FLOAT_EQ(out[0], 0.2f);
  // Frame 0's new 0.6 was committed too, but the position had already moved past it, to frame 1.
  EXPECT_FLOAT_EQ(out[2], 0.7f);
  EXPECT_FLOAT_EQ(out[4], 0.8f);
  EXPECT_EQ(b->Lock(8, 12, &p1, &n1, nullptr, nullptr, 0), DSERR_INVALIDPARAM);  // wraps, no second part
  // Offset 16 is past the last byte, and 17 bytes exceed a 16-byte buffer.
  EXPECT_EQ(b->Lock(16, 4, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->Lock(0, 17, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
  float elsewhere[4];
  // Unlocking a pointer that no Lock handed out is refused.
  EXPECT_EQ(b->Unlock(elsewhere, 4, nullptr, 0), DSERR_INVALIDPARAM);
}

TEST_F(SoundBufferTest, EachUnlockCommitsWhatIsWrittenSoFarWhileAnotherLockIsOpen) {
  ComPtr<IDirectSoundBuffer> a = MonoFloat({0.1f, 0.2f, 0.3f, 0.4f});
  ComPtr<IDirectSoundBuffer> same = MonoFloat({0.1f, 0.2f, 0.3f, 0.4f});
  ASSERT_TRUE(a && same);
  ASSERT_EQ(a->SetPan(-10000), DS_OK);     // a on the left only
  ASSERT_EQ(same->SetPan(10000), DS_OK);   // the other on the right only
  LPVOID p = nullptr, q = nullptr;
  DWORD np = 0, nq = 0;
  // Two locks are open at once on the two halves of a: frames 0 and 1, then frames 2 and 3.
  ASSERT_EQ(a->Lock(0, 8, &p, &np, nullptr, nullptr, 0), DS_OK);
  ASSERT_EQ(a->Lock(8, 8, &q, &nq, nullptr, nullptr, 0), DS_OK);
  const float low[2] = {0.5f, 0.6f}, high[2] = {0.7f, 0.8f};
  std::memcpy(p, low, 8);
  ASSERT_EQ(a->Unlock(p, np, nullptr, 0), DS_OK);
  // These bytes are written but not yet unlocked, so the first pass must still play the old 0.3
  // and 0.4.
  std::memcpy(q, high, 8);
  struct Pass {
    const char* what;
    float left[4];
  };
  const Pass passes[] = {{"first part committed", {0.5f, 0.6f, 0.3f, 0.4f}},
                         {"second part committed", {0.5f, 0.6f, 0.7f, 0.8f}}};
  for (const Pass& pass : passes) {
    SCOPED_TRACE(pass.what);
    // Each pass plays both buffers once from the start.
    ASSERT_EQ(a->SetCurrentPosition(0), DS_OK);
    ASSERT_EQ(same->SetCurrentPosition(0), DS_OK);
    a->Play(0, 0, 0);
    same->Play(0, 0, 0);
    const std::vector<float> out = Render(4);
    const float untouched[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    for (int i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(out[2 * i], pass.left[i]) << i;
      // The other buffer with identical bytes keeps playing its own, unchanged samples.
      EXPECT_FLOAT_EQ(out[2 * i + 1], untouched[i]) << i;
    }
    // Commits q after the first pass, so the second pass plays 0.7 and 0.8.
    ASSERT_EQ(a->Unlock(q, nq, nullptr, 0), DS_OK);
  }
}

TEST_F(SoundBufferTest, BytesNotYetWrittenAreSilence) {
  struct Case {
    WORD bits;
    BYTE written;
    float sounding;
  };
  const Case cases[] = {{8, 0xC0, 0.5f}, {16, 0x40, 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    // Four one-channel frames of the given width; only the second frame is locked and written.
    ComPtr<IDirectSoundBuffer> b = Create(Format(WAVE_FORMAT_PCM, 1, 48000, c.bits), 4u * c.bits / 8);
    ASSERT_TRUE(b);
    LPVOID p = nullptr;
    DWORD n = 0;
    ASSERT_EQ(b->Lock(c.bits / 8, c.bits / 8, &p, &n, nullptr, nullptr, 0), DS_OK);  // the second frame
    std::memset(p, 0, n);
    // Only the frame's last byte is set. For 8-bit, 0xC0 reads as (0xC0 - 0x80) / 128 = 0.5; for
    // 16-bit, the frame reads 0x4000 = 0.5.
    static_cast<BYTE*>(p)[n - 1] = c.written;
    ASSERT_EQ(b->Unlock(p, n, nullptr, 0), DS_OK);
    b->Play(0, 0, 0);
    const std::vector<float> out = Render(4);
    const float expected[4] = {0, c.sounding, 0, 0};
    // Frames never written must read as exact zero; for unsigned 8-bit that is not byte 0x00,
    // which the u8 case in SampleFormatsAndChannelsBecomeStereo shows decodes to -1.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(out[2 * i], expected[i]) << i;
  }
}

TEST_F(SoundBufferTest, SampleFormatsAndChannelsBecomeStereo) {
  // k is 1/√2, the gain applied to the channels beyond the front pair.
  const float k = 0.70710678f;
  struct Case {
    const char* name;
    WAVEFORMATEX format;
    std::vector<BYTE> frame;
    float left, right;
  };
  auto f32 = [](std::vector<float> v) { return Floats(v); };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Tags 1 and 3 are PCM and IEEE float. u8 centres on 0x80, with 0x00 at -1. 16-, 24- and 32-bit
  // samples are little-endian signed, with full scale at 1. Non-finite floats become 0, and other
  // floats clamp to ±1. A third channel goes to both sides at k. The last two channels of quad,
  // and of 5.1, go to their own side at k, as do the last four of 7.1. The 5.1 centre goes to both
  // sides at k, and the fourth channel of 5.1 and 7.1 is dropped.
  const Case cases[] = {
      {"u8 low", Format(1, 1, 48000, 8), {0x00}, -1.0f, -1.0f},
      {"u8 mid", Format(1, 1, 48000, 8), {0x80}, 0, 0},
      {"u8 high", Format(1, 1, 48000, 8), {0xC0}, 0.5f, 0.5f},
      {"s16 stereo", Format(1, 2, 48000, 16), {0x00, 0x40, 0x00, 0x80}, 0.5f, -1.0f},
      {"s24", Format(1, 2, 48000, 24), {0, 0, 0x40, 0xFF, 0xFF, 0xFF}, 0.5f, -1.0f / 8388608},
      {"s32", Format(1, 2, 48000, 32), {0, 0, 0, 0xC0, 0xFF, 0xFF, 0xFF, 0x7F}, -0.5f, 1.0f},
      {"f32 non-finite", Format(3, 2, 48000, 32), f32({nan, std::numeric_limits<float>::infinity()}), 0, 0},
      {"f32 beyond full scale", Format(3, 2, 48000, 32), f32({3e38f, -1.5f}), 1.0f, -1.0f},
      {"3 channels", Format(3, 3, 48000, 32), f32({0.1f, 0.2f, 0.4f}), 0.1f + 0.4f * k, 0.2f + 0.4f * k},
      {"quad", Format(3, 4, 48000, 32), f32({0.1f, 0.2f, 0.3f, 0.4f}), 0.1f + 0.3f * k, 0.2f + 0.4f * k},
      {"5.1", Format(3, 6, 48000, 32), f32({0.5f, 0, 0.2f, 1.0f, 0.1f, 0}), 0.5f + 0.3f * k, 0.2f * k},
      {"7.1", Format(3, 8, 48000, 32), f32({0, 0, 0, 1.0f, 0.1f, 0.2f, 0.3f, 0.4f}), 0.4f * k, 0.6f * k},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> bytes;
    // Repeats the frame until the bytes hold at least one whole frame and at least 4 bytes.
    while (bytes.size() < 4 || bytes.size() < c.format.nBlockAlign)
      bytes.insert(bytes.end(), c.frame.begin(), c.frame.end());
    ComPtr<IDirectSoundBuffer> b = Filled(c.format, bytes);
    ASSERT_TRUE(b);
    b->Play(0, 0, 0);
    const std::vector<float> out = Render(1);
    EXPECT_NEAR(out[0], c.left, 1e-6);
    EXPECT_NEAR(out[1], c.right, 1e-6);
    b->Stop();
  }
}

TEST_F(SoundBufferTest, ResamplingToTheOutputRate) {
  struct Case {
    DWORD frames, rate, sounding;  // frames rendered before the one-shot stops
  };
  // An input lasts about frames × 48000 / rate output frames, with the step rounded up. So 100
  // frames at 24000 Hz last 200, 441 at 44100 last 480, 7 at 100 Hz last 3360, and 3 at 200000 Hz
  // end after the first output frame.
  const Case cases[] = {{100, 48000, 100}, {100, 24000, 200}, {100, 96000, 50}, {441, 44100, 480},
                        {3, 200000, 1}, {7, 100, 3360}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frames << " frames at " << c.rate);
    ComPtr<IDirectSoundBuffer> b = MonoFloat(std::vector<float>(c.frames, 0.5f), c.rate);
    b->Play(0, 0, 0);
    // Ten extra frames show the silence after the end.
    const std::vector<float> out = Render(c.sounding + 10);
    std::size_t sounding = 0;
    while (sounding < c.sounding + 10 && out[2 * sounding] == 0.5f) ++sounding;
    EXPECT_EQ(sounding, c.sounding);
    EXPECT_EQ(Status(b.Get()), 0u);
  }
  // Values between source frames are interpolated linearly; the last one is held.
  ComPtr<IDirectSoundBuffer> b = MonoFloat({0.0f, 1.0f}, 12000);
  b->Play(0, 0, 0);
  const std::vector<float> out = Render(9);
  // At 12000 Hz each output steps a quarter frame: 0 rises to 1 over four outputs, frame 1 has no
  // successor and is held for four, and the ninth output is past the end.
  const float expected[] = {0, 0.25f, 0.5f, 0.75f, 1, 1, 1, 1, 0};
  for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(out[2 * i], expected[i]) << i;
}

// What the mixer plays for one voice of these bytes at gain (pan centred, master 0): the
// frames decoded in one go, interpolated linearly at the voice's step, summed into
// silence and clamped.
std::vector<float> MixedOnce(const WAVEFORMATEX& format, const std::vector<BYTE>& bytes, bool looping, float gain,
                             std::size_t frames) {
  // Counts whole frames only; a trailing partial frame is ignored.
  const std::uint64_t count = bytes.size() / format.nBlockAlign;
  std::vector<float> data(2 * count);
  DecodeToStereo(format, bytes.data(), count, data.data());
  // Positions are 32.32 fixed point in source frames: the high half is the frame, the low half the
  // fraction.
  constexpr std::uint64_t kOne = std::uint64_t{1} << 32;
  constexpr float kFraction = 1.0f / 4294967296.0f;
  // The step per output frame is rounded up; for example, 44100 Hz gives 3946040525, a hair over
  // 0.91875 of a frame.
  const std::uint64_t step = ((std::uint64_t{format.nSamplesPerSec} << 32) + 48000 - 1) / 48000;
  const std::uint64_t end = count * kOne;
  std::vector<float> out(2 * frames, 0.0f);
  std::uint64_t position = 0;
  for (std::size_t i = 0; i < frames; ++i) {
    const std::uint64_t at = position >> 32;
    // The last frame interpolates towards frame 0 when looping and towards itself otherwise, which
    // holds it.
    const std::uint64_t next = at + 1 < count ? at + 1 : (looping ? 0 : at);
    const float t = static_cast<float>(position & (kOne - 1)) * kFraction;
    // Interpolation is a + (b - a) × t in float, the form the mixer's output must match bit for
    // bit below.
    const float l = data[2 * at] + (data[2 * next] - data[2 * at]) * t;
    const float r = data[2 * at + 1] + (data[2 * next + 1] - data[2 * at + 1]) * t;
    out[2 * i] += l * gain;
    out[2 * i + 1] += r * gain;
    position += step;
    // A one-shot stops adding once it reaches the end, leaving the remaining frames silent; a loop
    // wraps around and keeps the fraction.
    if (position >= end) {
      if (!looping) break;
      position %= end;
    }
  }
  // Values are clamped only after summing, as the mix of several voices would be.
  for (float& v : out) v = std::clamp(v, -1.0f, 1.0f);
  return out;
}

TEST_F(SoundBufferTest, MixedSamplesAreTheFramesDecodedInOneGoInterpolated) {
  struct Case {
    const char* name;
    WAVEFORMATEX format;
    DWORD frames;
    bool looping;
  };
  const Case cases[] = {
      {"u8 mono 11025", Format(WAVE_FORMAT_PCM, 1, 11025, 8), 37, false},
      {"u8 stereo 44100 looped", Format(WAVE_FORMAT_PCM, 2, 44100, 8), 53, true},
      {"s16 mono 22050 looped", Format(WAVE_FORMAT_PCM, 1, 22050, 16), 41, true},
      {"s16 stereo 44100", Format(WAVE_FORMAT_PCM, 2, 44100, 16), 97, false},
      {"s16 5.1 48000", Format(WAVE_FORMAT_PCM, 6, 48000, 16), 29, false},
      {"s24 stereo 96000 looped", Format(WAVE_FORMAT_PCM, 2, 96000, 24), 31, true},
      {"s24 5.1 32000", Format(WAVE_FORMAT_PCM, 6, 32000, 24), 23, false},
      {"s32 mono 8000 looped", Format(WAVE_FORMAT_PCM, 1, 8000, 32), 5, true},
      {"s32 quad 200000", Format(WAVE_FORMAT_PCM, 4, 200000, 32), 211, false},
      {"f32 mono 44100 looped", Format(WAVE_FORMAT_IEEE_FLOAT, 1, 44100, 32), 43, true},
      {"f32 3 channels 100", Format(WAVE_FORMAT_IEEE_FLOAT, 3, 100, 32), 2, false},
      {"f32 5.1 47999 looped", Format(WAVE_FORMAT_IEEE_FLOAT, 6, 47999, 32), 19, true},
      {"f32 7 channels 12345", Format(WAVE_FORMAT_IEEE_FLOAT, 7, 12345, 32), 17, false},
      {"f32 7.1 22050", Format(WAVE_FORMAT_IEEE_FLOAT, 8, 22050, 32), 13, false},
      {"single frame looped", Format(WAVE_FORMAT_PCM, 2, 44100, 16), 1, true},
  };
  const float specials[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), 3e38f, -1.5f, -0.0f, 1.0f, -1.0f};
  const LONG volume = -1000;  // keeps sums of downmixed channels below full scale
  std::uint32_t seed = 12345;
  // A fixed-seed 32-bit linear congruential generator makes every run test the same bytes.
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> bytes(std::size_t{c.frames} * c.format.nBlockAlign);
    if (c.format.wFormatTag == WAVE_FORMAT_IEEE_FLOAT) {
      std::vector<float> samples(bytes.size() / 4);
      // Every seventh float is drawn from the special values (NaN, infinities, beyond full scale,
      // negative zero, ±1); the rest spread over [-1, 1).
      for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = i % 7 == 3 ? specials[next() % std::size(specials)]
                                : static_cast<float>(static_cast<std::int32_t>(next())) / 2147483648.0f;
      bytes = Floats(samples);
    } else {
      // Integer formats take the top byte of each draw.
      for (BYTE& b : bytes) b = static_cast<BYTE>(next() >> 24);
    }
    // Rendered in uneven blocks: the voice's place carries from one to the next.
    const std::size_t blocks[] = {1, 7, 64, 333};
    std::size_t total = 0;
    // That is 405 frames in all, so the short looped buffers wrap many times.
    for (std::size_t n : blocks) total += n;
    // The expectation comes from the bytes alone, before any buffer exists; GainOfLevel turns the
    // same level into the gain it uses.
    const std::vector<float> expected = MixedOnce(c.format, bytes, c.looping, GainOfLevel(volume), total);
    ComPtr<IDirectSoundBuffer> b = Filled(c.format, bytes);
    ASSERT_TRUE(b);
    ASSERT_EQ(b->SetVolume(volume), DS_OK);
    ASSERT_EQ(b->Play(0, 0, c.looping ? DSBPLAY_LOOPING : 0), DS_OK);
    std::vector<float> out;
    for (std::size_t n : blocks) {
      const std::vector<float> part = Render(n);
      out.insert(out.end(), part.begin(), part.end());
    }
    ASSERT_EQ(out.size(), expected.size());
    // The comparison is bit for bit, so 0 against -0, or a different rounding, fails.
    EXPECT_EQ(std::memcmp(out.data(), expected.data(), out.size() * sizeof(float)), 0);
    // Reports only the first differing sample, to keep a failure readable.
    for (std::size_t i = 0; i < out.size(); ++i)
      if (std::memcmp(&out[i], &expected[i], sizeof(float)) != 0) {
        ADD_FAILURE() << "first difference at sample " << i << ": " << out[i] << " for " << expected[i];
        break;
      }
  }
}

}  // namespace
