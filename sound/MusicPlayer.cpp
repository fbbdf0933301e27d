/*
 * Drives the process's single DirectShow filter graph in MusicGraph. InitMusicPlayer creates it
 * and queries its control, seeking, event and audio interfaces. PlayMusicFile switches it to a new
 * file, and the remaining functions restart, stop, set the volume and drain events. The public
 * functions check the interfaces they use for null, so calls before InitMusicPlayer or after
 * ReleaseMusicPlayer do nothing.
 */
#include "sound/MusicPlayer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/win32/guid.h"
#include "sound/DS_AudioFile.h"
#include "sound/SoundSettings.h"

MusicGraphInterfaces MusicGraph;

namespace {

template <class I>
bool QueryGraph(I** out, REFIID iid) {
  // Succeeds only when the call succeeds and also gives a pointer.
  return SUCCEEDED(MusicGraph.builder->QueryInterface(iid, reinterpret_cast<void**>(out))) && *out;
}

template <class I>
void ReleaseInterface(I*& p) {
  if (p) {
    p->Release();
    p = nullptr;
  }
}

void RewindToStart() {
  LONGLONG current = 0, stop = 0;
  // The current position is set to 0 absolute, and the stop position is left unchanged.
  MusicGraph.seeking->SetPositions(&current, AM_SEEKING_AbsolutePositioning, &stop,
                                   AM_SEEKING_NoPositioning);
}

}  // namespace

bool InitMusicPlayer(HWND window) {
  ReleaseMusicPlayer();  // a second start must not leak the first graph
  // S_FALSE, returned when COM is already initialised on this thread, still counts as success.
  if (FAILED(CoInitialize(nullptr))) return false;
  if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC, IID_IGraphBuilder,
                              reinterpret_cast<void**>(&MusicGraph.builder))) ||
      !MusicGraph.builder)
    return false;
  if (!QueryGraph(&MusicGraph.control, IID_IMediaControl)) return false;
  if (!QueryGraph(&MusicGraph.seeking, IID_IMediaSeeking)) return false;
  if (!QueryGraph(&MusicGraph.events, IID_IMediaEventEx)) return false;
  if (!QueryGraph(&MusicGraph.audio, IID_IBasicAudio)) return false;
  // Each event is posted as WM_MUSIC_EVENT with an lParam of 0.
  MusicGraph.events->SetNotifyWindow(reinterpret_cast<OAHWND>(window), WM_MUSIC_EVENT, 0);
  return true;
}

void PlayMusicFile(const DS_AudioFile& file) {
  const std::u16string& path = file.data.name;
  ComPtr<IBaseFilter> source;
  // Without a builder, or when AddSourceFilter fails, source is null, so RenderSourceFilter
  // returns false and the file is rendered whole after a stop.
  if (MusicGraph.builder &&
      FAILED(MusicGraph.builder->AddSourceFilter(path.c_str(), path.c_str(),
                                                 source.ReleaseAndGetAddressOf())))
    source.Reset();
  if (RenderSourceFilter(source.Get())) return;
  if (MusicGraph.control) MusicGraph.control->Stop();
  RenderAndRunMusicFile(path.c_str());
}

bool RenderSourceFilter(IBaseFilter* source) {
  if (!source || !MusicGraph.builder || !MusicGraph.control || !MusicGraph.seeking) return false;
  ComPtr<IPin> output;
  // Only a source filter with a pin named "Output" takes the reconnecting path.
  if (FAILED(source->FindPin(u"Output", output.ReleaseAndGetAddressOf())) || !output) return false;
  MusicGraph.control->Stop();

  ComPtr<IEnumFilters> filters;
  if (FAILED(MusicGraph.builder->EnumFilters(filters.ReleaseAndGetAddressOf())) || !filters)
    return false;
  // Counting by skipping sizes the list; Reset then starts the fetch from the first filter again.
  std::size_t count = 0;
  while (filters->Skip(1) == S_OK) ++count;
  if (count == 0) return false;
  filters->Reset();
  std::vector<ComPtr<IBaseFilter>> list;
  list.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    ComPtr<IBaseFilter> filter;
    ULONG fetched = 0;
    if (filters->Next(1, filter.ReleaseAndGetAddressOf(), &fetched) != S_OK || fetched != 1) break;
    list.push_back(std::move(filter));
  }
  // Taking every filter out and putting it back breaks every connection of the graph; the
  // previous file's filters stay in it unconnected.
  for (ComPtr<IBaseFilter>& filter : list) {
    MusicGraph.builder->RemoveFilter(filter.Get());
    MusicGraph.builder->AddFilter(filter.Get(), nullptr);
    filter.Reset();
  }

  // Render builds the path from the new source's output through the filters already in the graph
  // or new ones.
  MusicGraph.builder->Render(output.Get());
  output.Reset();
  RewindToStart();
  MusicGraph.control->Run();
  return true;
}

bool RenderAndRunMusicFile(LPCWSTR path) {
  if (!MusicGraph.builder) return false;
  // RenderFile builds the filters for path in the existing graph.
  MusicGraph.builder->RenderFile(path, nullptr);
  if (MusicGraph.seeking) {
    LONGLONG duration = 0;
    MusicGraph.seeking->GetDuration(&duration);
  }
  if (MusicGraph.control) MusicGraph.control->Run();
  return true;
}

void RestartMusic() {
  if (!MusicGraph.control) return;
  if (MusicGraph.seeking) RewindToStart();
  MusicGraph.control->Run();
}

LONG MusicVolumeFor(int soundVolume, bool mute) {
  // -10000 is silence for IBasicAudio.
  if (mute) return -10000;
  // Settings outside 0..100 would give a level the graph refuses, keeping the old one.
  const int volume = std::clamp(soundVolume, 0, 100);
  // Example: volume 50 gives -5000 x 0.4f, which truncates to -2000; volume 0 gives -4000, and 100
  // gives 0.
  return static_cast<LONG>(std::trunc(static_cast<double>((volume - 100) * 100) *
                                      static_cast<double>(0.4f)));
}

void SetMusicVolume(bool mute) {
  if (!MusicGraph.audio) return;
  MusicGraph.audio->put_Volume(MusicVolumeFor(TheSoundSettings.SoundVolume, mute));
}

int GetMusicEvent() {
  if (!MusicGraph.events) return -1;
  LONG code = 0;
  LONG_PTR param1 = 0, param2 = 0;
  // The 0 ms timeout makes the call return at once, and each event taken must have its parameters
  // freed.
  if (FAILED(MusicGraph.events->GetEvent(&code, &param1, &param2, 0))) return -1;
  MusicGraph.events->FreeEventParams(code, param1, param2);
  return code;
}

void StopMusic() {
  if (MusicGraph.control) MusicGraph.control->Stop();
}

void ReleaseMusicPlayer() {
  // The interfaces are released in reverse order of acquisition, with the builder last.
  ReleaseInterface(MusicGraph.audio);
  ReleaseInterface(MusicGraph.events);
  ReleaseInterface(MusicGraph.seeking);
  ReleaseInterface(MusicGraph.control);
  ReleaseInterface(MusicGraph.builder);
}
