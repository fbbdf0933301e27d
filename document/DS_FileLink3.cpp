/*
 * Builds, compares and serialises file links; one hook shared by every link sees each link with a
 * path as it is written.
 */
#include "document/DS_FileLink3.h"

#include "document/DS_IOF_Virtual.h"
#include "document/DocResource.h"
#include "document/FileLinkCounter.h"
#include "platform/win32/crt.h"
#include "platform/win32/file.h"

namespace {
// While null, Write calls nothing.
FileLinkSaveHook saveHook = nullptr;
}

void SetFileLinkSaveHook(FileLinkSaveHook hook) { saveHook = hook; }

DS_FileLink3::DS_FileLink3(const std::u16string& path) {
  key_.path = path;
  struct _stat64i32 status {};
  _wstat64i32(path.c_str(), &status);  // a failed status reads as time 0
  key_.stamp = status.st_mtime;
}

DS_FileLink3::DS_FileLink3(int resourceId, const std::u16string& path) : key_{path, resourceId} {}

DS_FileLink3::DS_FileLink3(const FileKey& key) : key_(key) {}

DS_FileLink3::DS_FileLink3(const DocResource& record) {
  // With an id, the key is module and id; without, the record's name and a counter value from
  // TakeFileLinkCounter.
  if (record.resourceId != 0) {
    key_ = {record.module, static_cast<std::int64_t>(record.resourceId)};
  } else {
    key_ = {record.name, TakeFileLinkCounter()};
  }
}

std::u16string DS_FileLink3::GetExtension() const {
  // rfind takes the last dot: "a.Tex.PNG" gives ".png".
  const auto dot = key_.path.rfind(u'.');
  if (dot == std::u16string::npos) return {};
  std::u16string ext = key_.path.substr(dot);
  for (auto& c : ext) c = towlower(c);
  return ext;
}

void DS_FileLink3::SetKey(const FileKey& key, MediaControl* source) {
  // Equal keys return before NotifyChanged, so observers hear only real changes.
  if (key == key_) return;
  key_ = key;
  NotifyChanged(source);
}

void DS_FileLink3::Read(DS_IOF_Virtual& stream, DS_FileLink3& link) {
  // Assigns only after both reads, so a read that throws leaves the old key.
  FileKey key;
  stream.ReadString(key.path);
  stream.ReadInt64(key.stamp);
  link.key_ = std::move(key);
}

void DS_FileLink3::Write(DS_IOF_Virtual& stream, const DS_FileLink3& link) {
  if (!link.key_.path.empty() && saveHook) saveHook(link.key_);
  stream.WriteString(link.key_.path);
  stream.WriteInt64(link.key_.stamp);
}
