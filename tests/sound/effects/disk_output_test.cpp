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
#include "tests/support/scoped_env.h"

namespace {

using sw_test::ScopedEnv;

// Whether the float stereo file holds a frame of (value, value).
bool HoldsFrame(const std::filesystem::path& file, float value) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (std::size_t at = 0; at + 8 <= bytes.size(); at += 8) {
    float lr[2];
    std::memcpy(lr, bytes.data() + at, 8);
    if (std::abs(lr[0] - value) < 1e-4f && std::abs(lr[1] - value) < 1e-4f) return true;
  }
  return false;
}

TEST(SoundOutput, SwitchedOnSoundReachesTheDiskDriver) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("sw-sfx-" + std::to_string(getpid()) + ".raw");
  std::filesystem::remove(file);
  ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  ScopedEnv out("SDL_DISKAUDIOFILE", file.string());
  ScopedEnv delay("SDL_DISKAUDIODELAY", "1");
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
  bool found = false;
  for (int i = 0; i < 500 && !found; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    found = HoldsFrame(file, -0.25f);
  }
  sound.reset();
  CurrentResourceManager = nullptr;
  SafeRelease(PrimarySoundBuffer);
  SafeRelease(TheDirectSound);
  std::filesystem::remove(file);
  EXPECT_TRUE(found);
}

}  // namespace
