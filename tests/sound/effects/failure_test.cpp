// Sounds that cannot play: damaged or foreign data, a missing file, no sound device. Each
// gives a clear error, no buffer, and requests that do nothing.
#include <gtest/gtest.h>

#include "tests/sound/effects/sound_fixture.h"

namespace {

using namespace riff_test;
using sfx_test::MixedSound;

// Every request a slide makes of its sound, on a sound without a buffer.
void ExerciseSilently(DS_WAV_Constructor& d) {
  // Moves a clone of the description into a DS_Sound, which takes ownership of the released
  // pointer. It then switches the sound on, updates it, triggers it and switches it off, and
  // checks that the clone still never gained a buffer.
  DS_Sound object(static_cast<DS_WAV_Constructor*>(d.Clone().release()));
  object.SetActive(true);
  object.Update(0.5f);
  object.Trigger(0);
  object.Update(10.0f);
  object.SetActive(false);
  object.Update(20.0f);
  EXPECT_EQ(static_cast<DS_WAV_Constructor*>(object.sound)->GetBuffer(), nullptr);
}

TEST_F(MixedSound, DamagedOrForeignDataIsRefused) {
  // Reference format: PCM, two channels, 22050 Hz, 16 bits, so a frame is four bytes.
  const Bytes pcm = Fmt(WAVE_FORMAT_PCM, 2, 22050, 16);
  const Bytes frames(64, 0x10);
  struct Case {
    const char* what;
    Bytes bytes;
  };
  // Each case differs from a valid WAVE in one way. A 12-byte format chunk is too short, tag 2 is
  // not PCM, and a block size of 1 disagrees with the channel and bit counts. A two-byte data
  // chunk is under one four-byte frame, and the last format chunk states 0x7FFFFFF0 bytes that the
  // file does not hold.
  const Case cases[] = {
      {"picture", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'}},
      {"RIFF of another form", Riff("AVI ", {Chunk("fmt ", pcm), Chunk("data", frames)})},
      {"RIFF header only", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}},
      {"no data chunk", Riff("WAVE", {Chunk("fmt ", pcm)})},
      {"no format chunk", Riff("WAVE", {Chunk("data", frames)})},
      {"short format chunk", Riff("WAVE", {Chunk("fmt ", Bytes(pcm.begin(), pcm.begin() + 12)), Chunk("data", frames)})},
      {"compressed format", Riff("WAVE", {Chunk("fmt ", Fmt(2, 1, 22050, 4)), Chunk("data", frames)})},
      {"no channels", Riff("WAVE", {Chunk("fmt ", Fmt(WAVE_FORMAT_PCM, 0, 22050, 16)), Chunk("data", frames)})},
      {"block size that lies", Riff("WAVE", {Chunk("fmt ", Fmt(WAVE_FORMAT_PCM, 2, 22050, 16, 1)), Chunk("data", frames)})},
      {"less than a frame", Riff("WAVE", {Chunk("fmt ", pcm), Chunk("data", {1, 2})})},
      {"format chunk larger than the file", Riff("WAVE", {Chunk("fmt ", pcm, 0x7FFFFFF0)})},
  };
  // Every case must give DSERR_BADFORMAT, leave no buffer, and make the sound's later requests
  // harmless.
  for (const Case& c : cases) {
    auto d = std::make_unique<DS_WAV_Constructor>();
    d->file = Embed(u"bad.wav", c.bytes);
    EXPECT_EQ(d->LoadAndStart(), DSERR_BADFORMAT) << c.what;
    EXPECT_EQ(d->GetBuffer(), nullptr) << c.what;
    ExerciseSilently(*d);
  }
  // 41 is the first value from the random generator's starting state, so none of the requests
  // above drew a number.
  EXPECT_EQ(ms_rand(), 41) << "a sound without a buffer draws no random numbers";
}

// An embedded record with no bytes, a path with no matching record, and an unknown module all fail
// with E_FAIL rather than a format error.
TEST_F(MixedSound, MissingFilesAreRefused) {
  DS_WAV_Constructor empty, unknown, module;
  empty.file = Embed(u"empty.wav", {});
  unknown.file.SetKeyRaw(FileKey{u"C:\\sounds\\gone.wav", 12345});
  module.file.SetKeyRaw(FileKey{u"no_such_module.dll", 77});
  for (DS_WAV_Constructor* d : {&empty, &unknown, &module}) {
    EXPECT_EQ(d->LoadAndStart(), E_FAIL);
    EXPECT_EQ(d->GetBuffer(), nullptr);
    ExerciseSilently(*d);
  }
  // With no resource manager there is nothing to look the file up in, so loading also fails.
  CurrentResourceManager = nullptr;
  DS_WAV_Constructor noManager;
  EXPECT_EQ(noManager.LoadAndStart(), E_FAIL);
}

TEST_F(MixedSound, StatedSizesBeyondTheDataPlayOnlyWhatIsThere) {
  // A data chunk that claims a megabyte but holds 100 bytes, and a 16-byte format chunk.
  DS_WAV_Constructor d;
  // The data chunk states 1 << 20 bytes but carries 100. Mono 16-bit at 8000 Hz makes 100 bytes
  // exactly 50 frames.
  d.file = Embed(u"short.wav", Riff("WAVE", {Chunk("fmt ", Fmt(WAVE_FORMAT_PCM, 1, 8000, 16)), Chunk("data", Bytes(100, 0x40), 1 << 20)}));
  ASSERT_EQ(d.LoadAndStart(), S_OK);
  DSBCAPS caps{};
  caps.dwSize = sizeof caps;
  ASSERT_EQ(d.GetBuffer()->GetCaps(&caps), DS_OK);
  // The buffer is sized from the bytes actually present, not the stated size.
  EXPECT_EQ(caps.dwBufferBytes, 100u);
}

// No fixture here, so no sound device exists; a valid WAV still yields DSERR_NODRIVER and no
// buffer.
TEST(NoSoundDevice, SoundsLoadNothingAndIgnoreRequests) {
  ASSERT_EQ(TheDirectSound, nullptr);
  DS_DocResManager manager;
  CurrentResourceManager = &manager;
  DocResource record(u"tone.wav");
  const Bytes wav = sfx_test::ConstantWav(1000, 100);
  record.SetData(wav.size(), wav.data());
  DS_WAV_Constructor d;
  d.file = DS_FileLink3(record);
  // Registers the record under the link's key so the lookup itself succeeds and only the missing
  // device fails.
  manager.maps().allRecords[d.file.GetKey()].push_back(record);
  EXPECT_EQ(d.LoadAndStart(), DSERR_NODRIVER);
  EXPECT_EQ(d.GetBuffer(), nullptr);
  ExerciseSilently(d);
  // Clears the global so later tests do not see a manager that goes out of scope here.
  CurrentResourceManager = nullptr;
}

}  // namespace
