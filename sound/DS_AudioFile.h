// One entry of the scene's music playlist: its name and the music file (the path it came
// from and, in the document, its bytes). Record: String "DS_AudioFile", Int 1, String
// name, Blob data.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "document/DS_IOF_Item.h"
#include "document/DocResource.h"
#include "document/SharedRef.h"

class DS_IOF_Virtual;

class DS_AudioFile : public DS_IOF_Item {
 public:
  void Write(DS_IOF_Virtual& stream) const override { WriteRecord(stream); }
  void WriteRecord(DS_IOF_Virtual& stream) const;
  // A new item read from its record; the class name and version are not examined.
  static std::unique_ptr<DS_AudioFile> ReadNew(DS_IOF_Virtual& stream);

  std::u16string name;
  // data.name is the file's path; data.data its bytes, empty when not embedded.
  DocBlob data;
};

using AudioFileList = std::vector<SharedRef<DS_AudioFile>>;

// The playlist part of the slide-show record: Int count, then the items' records,
// appended to list.
void ReadAudioFileList(AudioFileList& list, DS_IOF_Virtual& stream);
void WriteAudioFileList(DS_IOF_Virtual& stream, const AudioFileList& list);
