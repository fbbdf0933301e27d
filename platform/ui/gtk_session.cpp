#include "platform/ui/gtk_session.h"

#include <gtk/gtk.h>

#include "platform/win32/text.h"

namespace sw::ui {

bool EnsureGtk() {
  static const bool ok = [] {
    gtk_disable_setlocale();
    return gtk_init_check(nullptr, nullptr) != FALSE;
  }();
  return ok;
}

std::string MnemonicText(std::u16string_view text) {
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'&') {
      if (i + 1 < text.size() && text[i + 1] == u'&') {
        out += u'&';
        ++i;
      } else {
        out += u'_';
      }
    } else if (c == u'_') {
      out += u"__";
    } else {
      out += c;
    }
  }
  return Utf16ToUtf8(out);
}

}  // namespace sw::ui
