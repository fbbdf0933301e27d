/*
 * Steps through the playlist each time the graph reports a file's end. Step plays the file at
 * position_, reads the settings, applies the volume and advances, and at the list's end it wraps
 * or restarts a lone file.
 */
#include "sound/MusicPlaylist.h"

#include "platform/dshow/dshow.h"
#include "sound/MusicPlayer.h"
#include "sound/SoundSettings.h"

void MusicPlaylist::Start(const AudioFileList* list) {
  list_ = list;
  position_ = 0;
  Step();
}

void MusicPlaylist::Step() {
  if (!list_) return;
  if (position_ >= list_->size()) {
    if (list_->size() == 1) {
      RestartMusic();
      return;
    }
    position_ = 0;
  }
  if (position_ >= list_->size()) return;  // empty list
  const SharedRef<DS_AudioFile>& file = (*list_)[position_];
  if (file) PlayMusicFile(*file);
  if (readSettings_) readSettings_();
  SetMusicVolume(TheSoundSettings.MuteSound != 0);
  ++position_;
}

void MusicPlaylist::OnMediaEvent(int code) {
  if (code == EC_COMPLETE) Step();
}
