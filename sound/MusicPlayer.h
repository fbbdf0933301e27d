// The music player: one filter graph for the whole process plays the playlist's files by
// path and posts window message 0x8000 (WM_APP) to the main window when a file ends.
#pragma once

#include "platform/dshow/dshow.h"
#include "platform/win32/wintypes.h"

class DS_AudioFile;

// The message the graph posts for each new event.
inline constexpr UINT WM_MUSIC_EVENT = 0x8000;

// The graph's five interfaces; all null until InitMusicPlayer succeeds and null again
// after ReleaseMusicPlayer. Deliberately plain pointers: the graph is not released at
// exit, so no static destructor races the media framework's own shutdown.
struct MusicGraphInterfaces {
  IGraphBuilder* builder = nullptr;
  IMediaControl* control = nullptr;
  IMediaSeeking* seeking = nullptr;
  IMediaEventEx* events = nullptr;
  IBasicAudio* audio = nullptr;
};
extern MusicGraphInterfaces MusicGraph;

// Creates the graph (releasing one made before) and has it notify window; false at the
// first failure (the interfaces obtained so far stay).
bool InitMusicPlayer(HWND window);
// Starts the file named by the path of the item's data from its beginning.
void PlayMusicFile(const DS_AudioFile& file);
// Reconnects the graph to source's "Output" pin, rewinds and runs; false when a piece is
// missing.
bool RenderSourceFilter(IBaseFilter* source);
// Builds the graph for the file at path and runs it; false without a graph.
bool RenderAndRunMusicFile(LPCWSTR path);
// Plays the current file again from its beginning.
void RestartMusic();
// The graph's volume in hundredths of a decibel for a SoundVolume of 0 to 100.
LONG MusicVolumeFor(int soundVolume, bool mute);
// Sets the graph's volume from TheSoundSettings.SoundVolume, or silence when muted.
void SetMusicVolume(bool mute);
// The next event code of the graph (taken with a 0 ms wait), or -1 when there is none.
int GetMusicEvent();
// Stops the graph when it exists.
void StopMusic();
// Releases every interface of the graph; afterwards every operation does nothing.
void ReleaseMusicPlayer();
