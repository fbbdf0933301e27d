// Extraction of embedded music to files, because the music graph plays files by path.
// The files go to a private per-user directory ($XDG_RUNTIME_DIR/sceneweaver/music, else
// $XDG_CACHE_HOME/sceneweaver/music with ~/.cache as the default cache home), mode 0700,
// which must be a real directory of ours; everything inside it is reached relative to the
// opened directory, without following links.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

#include "sound/DS_AudioFile.h"

// An item with embedded bytes is turned into a reference to a file: when a readable regular
// file exists at its stored path the bytes are dropped and that path is kept; otherwise the
// bytes are written to "<index>-<file name>" in the private directory (an identical file
// already there is reused) and the item names that file. A failure is reported on stderr
// and leaves the item on its bytes and old path. index tells the items of one list apart.
void ExtractAudioToTemp(DS_AudioFile& file, std::size_t index);
// Every item of the list in list order, numbered from 1.
void ExtractAudioToTemp(AudioFileList& list);

// The file name for an item: the stored path's last component (split on '\' and '/'),
// control characters stripped, at most 200 bytes of UTF-8; "", "." and ".." become
// "track<index>"; prefixed "<index>-".
std::string MusicTempFileName(const std::u16string& storedPath, std::size_t index);

// The private directory's path from the environment; empty when no base is known.
std::string MusicTempDirectoryPath();

// Opens (creating it with mode 0700 when missing) the directory name inside parentFd,
// without following a link; -1 with errno set unless it is a directory owned by owner with
// no group or other permissions.
int OpenPrivateDirectory(int parentFd, const char* name, uid_t owner);
