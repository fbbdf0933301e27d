// A file link: an observable parameter that names a file by path and 64-bit stamp. The
// stamp is a resource id of the module named by the path, the file's last-write time, or a
// counter value for embedded data that came with neither. On the wire: String path, Int64
// stamp.
#pragma once

#include <cstdint>
#include <string>

#include "document/FileKey.h"
#include "document/MediaParam.h"

class DS_IOF_Virtual;
struct DocResource;

class DS_FileLink3 : public MediaParam {
 public:
  DS_FileLink3() = default;
  // The file at path, stamped with its last-write time (0 when it cannot be read).
  explicit DS_FileLink3(const std::u16string& path);
  // Resource resourceId of the module path.
  DS_FileLink3(int resourceId, const std::u16string& path);
  explicit DS_FileLink3(const FileKey& key);
  // An embedded record: its module and id when it has an id, else its name and the next
  // link counter value.
  explicit DS_FileLink3(const DocResource& record);
  // Path and stamp only; the copy has no observers.
  DS_FileLink3(const DS_FileLink3& other) : MediaParam(), key_(other.key_) {}
  // Takes path and stamp without announcing them; observers stay.
  DS_FileLink3& operator=(const DS_FileLink3& other) {
    key_ = other.key_;
    return *this;
  }
  ~DS_FileLink3() override = default;

  const std::u16string& GetPath() const { return key_.path; }
  std::int64_t GetStamp() const { return key_.stamp; }
  const FileKey& GetKey() const { return key_; }
  // The text from the path's last "." on, lower-cased (ASCII letters only); empty when the
  // path holds no ".".
  std::u16string GetExtension() const;

  // Stores a new path and stamp without announcing them.
  void SetKeyRaw(const FileKey& key) { key_ = key; }
  // Stores a new path and stamp and notifies every observer except source, when they differ.
  void SetKey(const FileKey& key, MediaControl* source = nullptr);

  // The record form. Reading replaces path and stamp (an empty String gives an empty path)
  // and notifies nobody.
  static void Read(DS_IOF_Virtual& stream, DS_FileLink3& link);
  static void Write(DS_IOF_Virtual& stream, const DS_FileLink3& link);

 private:
  FileKey key_;
};

// Called by Write for a link with a path before the link is written, so that the current
// resource manager can keep the link's embedded records for the document being saved.
using FileLinkSaveHook = void (*)(const FileKey& key);
void SetFileLinkSaveHook(FileLinkSaveHook hook);
