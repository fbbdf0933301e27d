// A sound effect through the real device path: InitDirectSound on SDL's disk driver, a
// WAV description switched on, and its samples arriving in the driver's output file.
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

#include "tests/sound/effects/sound_fixture.h"
#include "tests/support/disk_audio.h"
#include "tests/support/scoped_env.h"

namespace {

using sw_test::ScopedEnv;

TEST(SoundOutput, SwitchedOnSoundReachesTheDiskDriver) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("sw-sfx-" + std::to_string(getpid()) + ".raw");
  std::filesystem::remove(file);
  ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  ScopedEnv out("SDL_DISKAUDIOFILE", file.string());
  ASSERT_EQ(TheDirectSound, nullptr);
  ASSERT_TRUE(InitDirectSound(nullptr));

  DS_DocResManager manager;
  CurrentResourceManager = &manager;
  const sfx_test::Bytes wav = sfx_test::ConstantWav(-8192, 4800);  // -0.25 for 0.1 s
  DocResource record(u"drip.wav");
  record.SetData(wav.size(), wav.data());
  DS_WAV_Constructor description;
  description.file = DS_FileLink3(record);
  manager.maps().allRecords[description.file.GetKey()].push_back(record);
  auto sound = description.CreateABObj();
  ASSERT_NE(sfx_test::BufferOf(*sound), nullptr);
  sound->SetActive(true);

  // Wait (generously) until the mixed samples arrive.
  const bool found = sw_test::DiskAudioWatch(file).WaitForFrame(-0.25f, 1e-4f);
  sound.reset();
  CurrentResourceManager = nullptr;
  SafeRelease(PrimarySoundBuffer);
  SafeRelease(TheDirectSound);
  std::filesystem::remove(file);
  EXPECT_TRUE(found);
}

}  // namespace
