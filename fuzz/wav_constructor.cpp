// Feeds arbitrary bytes to the sound description's record reader and its WAV loading.
// Input: a 2-byte little-endian length n, n bytes of a DS_WAV_Constructor record (after
// its class name and version), then the bytes of the file its link names. A record that
// reads must write and read back the same; a sound that loads is switched on, updated and
// triggered, and must mix into finite output within [-1, 1].
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "document/DS_DocResManager.h"
#include "fuzz/support/record_round_trip.h"
#include "platform/dsound/sound_mixer.h"
#include "render/RenderUnitContext.h"
#include "sound/DS_WAV_Constructor.h"
#include "sound/InitDirectSound.h"

namespace {

using fuzz::Check;

// One mixer without a device, rendered by hand, and the sound device object over it.
struct Player {
  std::shared_ptr<SoundMixer> mixer = std::make_shared<SoundMixer>(48000);
  IDirectSound8* ds = nullptr;
  Player() { Check(CreateDirectSoundOnMixer(mixer, &ds) == DS_OK); }
};

Player& ThePlayer() {
  static Player player;
  return player;
}

void CheckRoundTrip(const DS_WAV_Constructor& d) {
  DS_IOF_W w;
  d.Write(w);
  ResourceBuffer buffer(w.bytes().data(), w.bytes().size());
  DS_IOF_R<ResourceBuffer> in(&buffer);
  const fuzz::RecordHeader header = fuzz::ReadRecordHeader(in);
  auto back = DS_WAV_Constructor::ReadNew(in, header.version);
  Check(buffer.Remaining() == 0 && header.className == u"DS_WAV_Constructor" && header.version == 1);
  Check(back->file.GetKey() == d.file.GetKey() && back->name == d.name);
  Check(back->volume.Get() == d.volume.Get() && back->balance.Get() == d.balance.Get() &&
        back->mode.Get() == d.mode.Get() && back->minInterval.Get() == d.minInterval.Get() &&
        back->maxInterval.Get() == d.maxInterval.Get());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::size_t n = std::min<std::size_t>(data[0] | (data[1] << 8), size - 2);
  auto description =
      fuzz::TryReadFrom(data + 2, n, [](DS_IOF_Virtual& in) { return DS_WAV_Constructor::ReadNew(in, 1); });
  if (!description) return 0;
  CheckRoundTrip(*description);

  // The file bytes in an exact-size block, so reads past them are caught.
  const std::vector<std::uint8_t> file(data + 2 + n, data + size);
  DS_DocResManager manager;
  DocResource record(u"fuzz.wav");
  record.data = file;
  manager.maps().allRecords[description->file.GetKey()].push_back(record);
  const RenderUnitScope unit(RenderUnitContext::Current().WithManager(&manager));
  TheDirectSound = ThePlayer().ds;

  auto sound = description->CreateABObj();
  sound->SetActive(true);
  for (float t : {0.0f, 0.5f, 7.0f, 1e6f}) sound->Update(t);
  sound->Trigger(0);
  float out[2 * 256];
  ThePlayer().mixer->Render(out, 256);
  for (float v : out) Check(std::isfinite(v) && v >= -1.0f && v <= 1.0f);
  sound->SetActive(false);
  sound.reset();

  TheDirectSound = nullptr;
  return 0;
}
