/*
 * Reads and writes the playlist: each item as a record (header, name String, data Blob), and the
 * list as an Int count followed by that many records.
 */
#include "sound/DS_AudioFile.h"

#include "document/DS_IOF_Virtual.h"
#include "document/RecordHeader.h"

void DS_AudioFile::WriteRecord(DS_IOF_Virtual& stream) const {
  WriteRecordHeader(stream, u"DS_AudioFile", 1);
  stream.WriteString(name);
  stream.WriteBlob(data);
}

std::unique_ptr<DS_AudioFile> DS_AudioFile::ReadNew(DS_IOF_Virtual& stream) {
  ReadRecordHeader(stream);  // the version changes nothing here
  auto item = std::make_unique<DS_AudioFile>();
  stream.ReadString(item->name);
  stream.ReadBlob(item->data);
  return item;
}

// Smallest item on the wire: three empty Strings, the Int version and the UInt size.
static constexpr std::size_t kMinAudioFileBytes = 20;

void ReadAudioFileList(AudioFileList& list, DS_IOF_Virtual& stream) {
  // Items are appended, so entries already in list stay ahead of the ones read here.
  const std::uint32_t count = stream.ReadCount(kMinAudioFileBytes);
  for (std::uint32_t i = 0; i < count; ++i) {
    // Ownership passes from the unique_ptr to the SharedRef.
    SharedRef<DS_AudioFile> item(DS_AudioFile::ReadNew(stream).release());
    list.push_back(item);
  }
}

void WriteAudioFileList(DS_IOF_Virtual& stream, const AudioFileList& list) {
  stream.WriteInt(static_cast<std::int32_t>(list.size()));
  for (const auto& item : list) item->WriteRecord(stream);
}
