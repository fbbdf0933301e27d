// Sound effects playing through a hand-rendered mixer: volume and pan from the
// description, the looped and the random-interval modes, and clones sharing a buffer.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "sound/SoundSettings.h"
#include "tests/sound/effects/sound_fixture.h"

namespace {

using sfx_test::BufferOf;
using sfx_test::MixedSound;
using sfx_test::Refs;
using sfx_test::Status;

constexpr DWORD kLooping = DSBSTATUS_PLAYING | DSBSTATUS_LOOPING;

TEST_F(MixedSound, BufferTakesVolumeAndPanAndWaitsToBeSwitchedOn) {
  struct Case {
    unsigned volume, balance;
    LONG bufferVolume, pan;
  };
  const Case cases[] = {
      {100, 50, 0, 0},         {0, 50, -5000, 0},      {40, 0, -3000, -5000},
      {100, 100, 0, 5000},     {75, 25, -1250, -2500},
      // Values beyond the documented range act as its ends.
      {250, 400, 0, 5000},     {UINT_MAX, UINT_MAX, 0, 5000},
  };
  for (const Case& c : cases) {
    auto d = Description();
    d->volume.SetRaw(c.volume);
    d->balance.SetRaw(c.balance);
    auto object = d->CreateABObj();
    IDirectSoundBuffer8* b = BufferOf(*object);
    ASSERT_NE(b, nullptr) << c.volume;
    EXPECT_EQ(d->GetBuffer(), nullptr) << "the clone loads, not the description";
    LONG volume = 1, pan = 1;
    b->GetVolume(&volume);
    b->GetPan(&pan);
    EXPECT_EQ(volume, c.bufferVolume) << c.volume;
    EXPECT_EQ(pan, c.pan) << c.balance;
    EXPECT_EQ(Status(b), 0u) << "a loaded sound stays silent until its slide switches it on";
  }
}

TEST_F(MixedSound, LoopedSoundPlaysWhileSwitchedOnAtItsLevel) {
  auto d = Description(16384, 480);  // 0.5 for 10 ms
  d->volume.SetRaw(50);              // -2500: gain 10^-1.25
  d->balance.SetRaw(0);              // -5000: the right channel a further 10^-2.5 down
  auto object = d->CreateABObj();
  IDirectSoundBuffer8* b = BufferOf(*object);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Mix(64), std::vector<float>(128, 0.0f));

  object->SetActive(true);
  EXPECT_EQ(Status(b), kLooping);
  const float left = 0.5f * std::pow(10.0f, -1.25f);
  auto out = Mix(2000);  // four times the sound's length: it keeps looping
  EXPECT_NEAR(out[2 * 1999], left, 1e-4f);
  EXPECT_NEAR(out[2 * 1999 + 1], left * std::pow(10.0f, -2.5f), 1e-5f);

  // Updates leave a looping sound alone and draw no random numbers.
  object->Update(1.0f);
  object->Update(100.0f);
  EXPECT_EQ(Status(b), kLooping);
  EXPECT_EQ(ms_rand(), 41);

  object->SetActive(false);
  EXPECT_EQ(Status(b), 0u);
  EXPECT_EQ(Mix(64), std::vector<float>(128, 0.0f));

  // A trigger plays it once from the start; it then stops by itself.
  object->Trigger(0);
  EXPECT_EQ(Status(b), DSBSTATUS_PLAYING);
  EXPECT_NEAR(Mix(1)[0], left, 1e-4f);
  Mix(600);
  EXPECT_EQ(Status(b), 0u);
}

TEST_F(MixedSound, SettingsVolumeAndMuteReachTheMix) {
  // The host sets the primary buffer from the user's settings; it scales every sound.
  DSBUFFERDESC desc{};
  desc.dwSize = kDsBufferDescSizeWin32;
  desc.dwFlags = DSBCAPS_STICKYFOCUS | DSBCAPS_CTRLVOLUME | DSBCAPS_PRIMARYBUFFER;
  ComPtr<IDirectSoundBuffer> primary;
  ASSERT_EQ(ds_->CreateSoundBuffer(&desc, primary.ReleaseAndGetAddressOf(), nullptr), DS_OK);
  primary->Play(0, 0, DSBPLAY_LOOPING);
  auto object = Description(16384)->CreateABObj();
  object->SetActive(true);

  struct Case {
    int volume, mute;
    float gain;
  };
  for (const Case& c : {Case{100, 0, 1.0f}, Case{40, 0, std::pow(10.0f, -1.5f)}, Case{100, 1, 0.0f}}) {
    SoundSettings settings;
    settings.SoundVolume = c.volume;
    settings.MuteSound = c.mute;
    primary->SetVolume(PrimaryVolumeFor(settings.SoundVolume, settings.MuteSound != 0));
    auto out = Mix(4);
    EXPECT_NEAR(out[6], 0.5f * c.gain, 1e-4f) << c.volume << " mute " << c.mute;
    EXPECT_NEAR(out[7], 0.5f * c.gain, 1e-4f);
  }
}

// rand() gives 41, 18467, 6334, 26500, ... from its first state.
TEST_F(MixedSound, RandomModePlaysOnceAtRandomIntervals) {
  auto d = Description();
  d->mode.SetRaw(1);
  d->minInterval.SetRaw(1);
  d->maxInterval.SetRaw(3);
  auto object = d->CreateABObj();
  IDirectSoundBuffer8* b = BufferOf(*object);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Status(b), 0u);

  // Switching the slide on plays it looped; the first update after time 0 makes it a
  // single play.
  object->SetActive(true);
  EXPECT_EQ(Status(b), kLooping);
  object->Update(0.0f);
  EXPECT_EQ(Status(b), kLooping);
  object->Update(0.1f);
  EXPECT_EQ(Status(b), DSBSTATUS_PLAYING);

  // The next play is due after 0.1 + 1 + 2 x 41/32767; each play draws the next pause:
  // 1 + 2 x 18467/32767, then 1 + 2 x 6334/32767.
  struct Step {
    float t;
    bool plays;
  };
  const float first = 0.1f + 1.0f + 2.0f * 41 / 32767;
  const float second = first + 0.001f + 1.0f + 2.0f * 18467 / 32767;
  const Step steps[] = {{first - 0.001f, false}, {first + 0.001f, true}, {second - 0.01f, false},
                        {second + 0.01f, true},  {second + 1.0f, false}};
  for (const Step& s : steps) {
    b->Stop();
    b->SetCurrentPosition(100);
    object->Update(s.t);
    DWORD position = 0;
    b->GetCurrentPosition(&position, nullptr);
    EXPECT_EQ(Status(b) == DSBSTATUS_PLAYING && position == 0, s.plays) << s.t;
  }
  // Exactly three draws so far; a switched-off sound neither plays nor draws.
  object->SetActive(false);
  object->Update(1000.0f);
  EXPECT_EQ(Status(b), 0u);
  EXPECT_EQ(ms_rand(), 26500);
}

TEST_F(MixedSound, EqualIntervalsPlayEveryInterval) {
  auto d = Description();
  d->mode.SetRaw(7);
  d->minInterval.SetRaw(2);
  d->maxInterval.SetRaw(2);
  auto object = d->CreateABObj();
  IDirectSoundBuffer8* b = BufferOf(*object);
  ASSERT_NE(b, nullptr);
  int plays = 0;
  for (int frame = 1; frame <= 100; ++frame) {  // 0.1 s frames up to 10 s
    b->Stop();
    b->SetCurrentPosition(100);
    object->Update(0.1f * frame);
    DWORD position = 1;
    b->GetCurrentPosition(&position, nullptr);
    if (Status(b) == DSBSTATUS_PLAYING && position == 0) ++plays;
  }
  EXPECT_EQ(plays, 5);  // at 0.1, 2.2, 4.3, 6.4 and 8.5 s
}

TEST_F(MixedSound, ClonesShareTheBufferUntilTheLastGoes) {
  auto d = Description();
  d->volume.SetRaw(30);
  d->mode.SetRaw(2);
  d->nextPlayTime = 4.5f;
  d->name = u"birds";
  ASSERT_EQ(d->LoadAndStart(), S_OK);
  IDirectSoundBuffer8* b = d->GetBuffer();
  ASSERT_NE(b, nullptr);
  const ULONG before = Refs(b);
  {
    auto clone = d->Clone();
    auto* copy = static_cast<DS_WAV_Constructor*>(clone.get());
    EXPECT_EQ(copy->GetBuffer(), b);
    EXPECT_EQ(Refs(b), before + 1);
    EXPECT_EQ(copy->file.GetKey(), d->file.GetKey());
    EXPECT_EQ(copy->volume.Get(), 30u);
    EXPECT_EQ(copy->mode.Get(), 2u);
    EXPECT_EQ(copy->nextPlayTime, 4.5f);
    EXPECT_EQ(copy->name, u"birds");
  }
  EXPECT_EQ(Refs(b), before);
  // Loading again replaces the buffer with a new one.
  ASSERT_EQ(d->LoadAndStart(), S_OK);
  EXPECT_NE(d->GetBuffer(), nullptr);
}

}  // namespace
