// A render unit's walk through the scene's music playlist: plays the files from the first
// to the last and wraps around; a list of one file is restarted each time it ends; an
// empty list plays nothing. Only the end of a file (EC_COMPLETE) steps it.
#pragma once

#include <cstddef>
#include <functional>

#include "sound/DS_AudioFile.h"

class MusicPlaylist {
 public:
  // Reads the user's sound settings into TheSoundSettings before each file's volume is set.
  using SettingsReader = std::function<void()>;

  explicit MusicPlaylist(SettingsReader readSettings = {}) : readSettings_(std::move(readSettings)) {}

  // Takes the list (which must outlive the playlist, or until the next Start), puts the
  // position on its first element and plays it.
  void Start(const AudioFileList* list);
  // The playlist step: restart a lone file at the end of the list, otherwise wrap, play
  // the file at the position, set the volume and advance.
  void Step();
  // Steps on EC_COMPLETE; every other code is ignored.
  void OnMediaEvent(int code);

  const AudioFileList* list() const { return list_; }
  // Index of the next file to play; equal to the list's size at its end.
  std::size_t position() const { return position_; }

 private:
  SettingsReader readSettings_;
  const AudioFileList* list_ = nullptr;
  std::size_t position_ = 0;
};
