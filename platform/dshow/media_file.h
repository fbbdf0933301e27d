// Checks a music file named by a path before the graph takes it.
#pragma once

#include <string>

#include "platform/win32/wintypes.h"

struct MediaFile {
  HRESULT status = S_OK;  // S_OK, VFW_E_NOT_FOUND or VFW_E_INVALID_FILE_FORMAT
  std::string uri;        // file:// URI when status is S_OK
};

// VFW_E_NOT_FOUND unless the path names a readable regular file (a Windows-style path,
// with a drive letter or backslashes, names none). With checkContent, the first bytes must
// also be of a type the media framework recognises, else VFW_E_INVALID_FILE_FORMAT.
MediaFile OpenMediaFile(LPCWSTR path, bool checkContent);
