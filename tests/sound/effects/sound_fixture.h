// Sound-effect fixtures: WAV images, and a sound device over a mixer the test renders by
// hand, with a document resource manager that holds the test's embedded files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/DS_DocResManager.h"
#include "document/DS_FileLink3.h"
#include "platform/dsound/dsound.h"
#include "platform/dsound/sound_mixer.h"
#include "platform/win32/crt.h"
#include "sound/DS_Sound.h"
#include "sound/DS_WAV_Constructor.h"
#include "sound/InitDirectSound.h"
#include "tests/platform/dsound/riff_builder.h"

namespace sfx_test {

using riff_test::Bytes;

// A 16-bit PCM mono WAV of `frames` samples, all equal to value.
inline Bytes ConstantWav(std::int16_t value, std::uint32_t frames, std::uint32_t rate = 48000) {
  Bytes samples;
  for (std::uint32_t i = 0; i < frames; ++i) riff_test::Put16(samples, static_cast<std::uint16_t>(value));
  return riff_test::Riff("WAVE", {riff_test::Chunk("fmt ", riff_test::Fmt(WAVE_FORMAT_PCM, 1, rate, 16)),
                                  riff_test::Chunk("data", samples)});
}

// A description of a sound effect that plays bytes embedded in the manager under name,
// as a document would hold them.
inline std::unique_ptr<DS_WAV_Constructor> EmbeddedSound(DS_DocResManager& manager, const std::u16string& name,
                                                         const Bytes& bytes) {
  DocResource record(name);
  record.SetData(bytes.size(), bytes.data());
  auto description = std::make_unique<DS_WAV_Constructor>();
  description->file = DS_FileLink3(record);
  manager.maps().allRecords[description->file.GetKey()].push_back(record);
  return description;
}

inline DWORD Status(IDirectSoundBuffer* b) {
  DWORD s = 0;
  b->GetStatus(&s);
  return s;
}

inline ULONG Refs(IUnknown* o) {
  o->AddRef();
  return o->Release();
}

// The buffer a sound render object's description loaded.
inline IDirectSoundBuffer8* BufferOf(DS_ABObj& object) {
  return static_cast<DS_WAV_Constructor*>(static_cast<DS_Sound&>(object).sound)->GetBuffer();
}

class MixedSound : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRandForTesting();
    ASSERT_EQ(CreateDirectSoundOnMixer(mixer_, ds_.ReleaseAndGetAddressOf()), DS_OK);
    TheDirectSound = ds_.Get();
    CurrentResourceManager = &manager_;
  }
  void TearDown() override {
    TheDirectSound = nullptr;
    CurrentResourceManager = nullptr;
    ResetRandForTesting();
  }

  // Embeds bytes in the manager as the document would and names them by a link.
  DS_FileLink3 Embed(const std::u16string& name, const Bytes& bytes) {
    DocResource record(name);
    record.SetData(bytes.size(), bytes.data());
    DS_FileLink3 link(record);
    manager_.maps().allRecords[link.GetKey()].push_back(record);
    return link;
  }

  // A description of an embedded constant-valued sound.
  std::unique_ptr<DS_WAV_Constructor> Description(std::int16_t value = 16384, std::uint32_t frames = 4800) {
    auto d = std::make_unique<DS_WAV_Constructor>();
    d->file = Embed(u"tone" + std::u16string(1, static_cast<char16_t>(u'a' + serial_++)) + u".wav",
                    ConstantWav(value, frames));
    return d;
  }

  // Mixes n stereo frames (interleaved left, right).
  std::vector<float> Mix(std::size_t frames) {
    std::vector<float> out(2 * frames);
    mixer_->Render(out.data(), frames);
    return out;
  }

  std::shared_ptr<SoundMixer> mixer_ = std::make_shared<SoundMixer>(48000);
  ComPtr<IDirectSound8> ds_;
  DS_DocResManager manager_;
  int serial_ = 0;
};

}  // namespace sfx_test
