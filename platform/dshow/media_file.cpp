#include "platform/dshow/media_file.h"

#include <fcntl.h>
#include <gst/base/gsttypefindhelper.h>
#include <gst/gst.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>
#include <vector>

#include "platform/dshow/dshow.h"
#include "platform/win32/text.h"

namespace {

// A backslash anywhere, or a letter followed by a colon as in "C:x", marks a Windows path, which
// names nothing on this file system.
bool WindowsStyle(std::u16string_view path) {
  if (path.find(u'\\') != std::u16string_view::npos) return true;
  return path.size() >= 2 && path[1] == u':' &&
         ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z'));
}

// Enough of a file for the type finders (tags in front of the audio included).
constexpr std::size_t kProbeBytes = 64 * 1024;

}  // namespace

MediaFile OpenMediaFile(LPCWSTR path, bool checkContent) {
  MediaFile result;
  result.status = VFW_E_NOT_FOUND;
  if (!path || !*path) return result;
  std::u16string_view text(path);
  if (WindowsStyle(text)) return result;
  std::string name = Utf16ToUtf8(text);
  // O_NONBLOCK: opening a FIFO must not wait for a writer.
  int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return result;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return result;
  }
  std::vector<guint8> head;
  if (checkContent) {
    head.resize(kProbeBytes);
    ssize_t got = pread(fd, head.data(), head.size(), 0);
    // A failed read (-1) or an empty file leaves head empty, which then counts as an unrecognised
    // format.
    head.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  }
  close(fd);
  if (checkContent) {
    GstCaps* caps = head.empty() ? nullptr
                                 : gst_type_find_helper_for_data(nullptr, head.data(), head.size(), nullptr);
    if (!caps) {
      result.status = VFW_E_INVALID_FILE_FORMAT;
      return result;
    }
    gst_caps_unref(caps);
  }
  GError* error = nullptr;
  gchar* uri = gst_filename_to_uri(name.c_str(), &error);
  if (error) g_error_free(error);
  if (!uri) return result;
  result.uri = uri;
  g_free(uri);
  result.status = S_OK;
  return result;
}
