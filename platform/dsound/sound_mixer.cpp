#include "platform/dsound/sound_mixer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

float GainOfLevel(LONG level) {
  if (level <= -10000) return 0.0f;
  return static_cast<float>(std::pow(10.0, level / 2000.0));
}

SoundMixer::SoundMixer(int outputRate) : outputRate_(outputRate) {}

SoundMixer::~SoundMixer() {
  if (device_) {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

std::shared_ptr<SoundMixer> SoundMixer::OpenDevice() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  auto mixer = std::make_shared<SoundMixer>(48000);
  SDL_AudioSpec want{}, have{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &SoundMixer::Callback;
  want.userdata = mixer.get();
  // SDL converts sample format and channel count if the hardware needs another; only
  // the rate may change, and the voices resample to it.
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (id == 0 || have.freq <= 0) {
    if (id) SDL_CloseAudioDevice(id);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  mixer->outputRate_ = have.freq;
  mixer->device_ = id;
  SDL_PauseAudioDevice(id, 0);
  return mixer;
}

void SoundMixer::Callback(void* self, std::uint8_t* stream, int bytes) {
  static_cast<SoundMixer*>(self)->Render(reinterpret_cast<float*>(stream),
                                         static_cast<std::size_t>(bytes) / (2 * sizeof(float)));
}

void SoundMixer::Lock() {
  if (device_) SDL_LockAudioDevice(device_);
}

void SoundMixer::Unlock() {
  if (device_) SDL_UnlockAudioDevice(device_);
}

void SoundMixer::AddVoice(SoundVoice* voice) { voices_.push_back(voice); }

void SoundMixer::RemoveVoice(SoundVoice* voice) { std::erase(voices_, voice); }

void SoundMixer::Render(float* out, std::size_t frames) {
  std::fill(out, out + 2 * frames, 0.0f);
  constexpr std::uint64_t kOne = std::uint64_t{1} << 32;
  constexpr float kFraction = 1.0f / 4294967296.0f;
  for (SoundVoice* v : voices_) {
    if (!v->playing || v->frameCount == 0) continue;
    const float gl = v->gainLeft * masterGain, gr = v->gainRight * masterGain;
    const std::uint64_t end = v->frameCount * kOne;
    if (!v->samples || !v->decode) {
      // Nothing written yet: silence that moves on (and stops at the end) like frames of
      // zeros.
      const std::uint64_t moved = v->position + v->step * frames;
      if (moved < end) {
        v->position = moved;
      } else if (!v->looping) {
        v->playing = false;
        v->position = 0;
      } else {
        v->position = moved % end;
      }
      continue;
    }
    const BYTE* data = v->samples->data();
    const std::size_t frameBytes = v->frameBytes;
    const StereoFrameDecoder decode = v->decode;
    // The two frames interpolated between, decoded again only when the position moves to
    // another frame; the pair's second frame is kept when it becomes the first.
    std::uint64_t decodedAt = ~std::uint64_t{0}, decodedNext = ~std::uint64_t{0};
    StereoFrame a{}, b{};
    // The position is always inside the voice here: it is wrapped or the voice stopped
    // as soon as it passes the end.
    for (std::size_t i = 0; i < frames; ++i) {
      const std::uint64_t at = v->position >> 32;
      if (at != decodedAt) {
        const std::uint64_t next = at + 1 < v->frameCount ? at + 1 : (v->looping ? 0 : at);
        a = at == decodedNext ? b : decode(data + at * frameBytes);
        b = next == at ? a : decode(data + next * frameBytes);
        decodedAt = at;
        decodedNext = next;
      }
      const float t = static_cast<float>(v->position & (kOne - 1)) * kFraction;
      const float l = a.left + (b.left - a.left) * t;
      const float r = a.right + (b.right - a.right) * t;
      out[2 * i] += l * gl;
      out[2 * i + 1] += r * gr;
      v->position += v->step;
      if (v->position >= end) {
        if (!v->looping) {
          v->playing = false;
          v->position = 0;
          break;
        }
        v->position %= end;
      }
    }
  }
  for (std::size_t i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}
