/*
 * MessageBoxW tries four routes in order: a recorder set by SetMessageBoxRecorder, an append to
 * the log file the seams layer names, a modal GTK dialog, and finally an error log line. The first
 * route that applies decides the result. The recorder and log routes show nothing, and the log and
 * last-resort routes answer IDOK.
 */
#include "platform/ui/message_box.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>

#include "platform/ui/dialogs.h"
#include "platform/ui/gtk_session.h"
#include "platform/win32/text.h"
#include "platform/log.h"
#include "platform/seams.h"

namespace {

// Heap-held and never freed; an empty function means no recorder is set.
std::function<int(const MessageBoxRecord&)>& Recorder() {
  static auto* r = new std::function<int(const MessageBoxRecord&)>;
  return *r;
}

// Backslashes are escaped along with line breaks and tabs, so each record stays on one
// tab-separated line and an escape cannot be confused with literal text.
std::string OneLine(std::u16string_view text) {
  std::string out;
  for (char c : Utf16ToUtf8(text)) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\\')
      out += "\\\\";
    else
      out += c;
  }
  return out;
}

bool AppendToLog(const char* path, const MessageBoxRecord& box) {
  FILE* f = std::fopen(path, "a");
  // A file that cannot be opened returns false, so MessageBoxW falls through to the dialog.
  if (!f) {
    sw::Log(sw::LogLevel::kWarning, "message box log %s cannot be written", path);
    return false;
  }
  std::fprintf(f, "%x\t%s\t%s\n", box.type, OneLine(box.caption).c_str(), OneLine(box.text).c_str());
  std::fclose(f);
  return true;
}

int ShowWithGtk(const MessageBoxRecord& box) {
  GtkMessageType kind = GTK_MESSAGE_OTHER;
  // Icon and button choices are separate bit fields of type, picked out with their masks; icons
  // not listed give a plain dialog.
  switch (box.type & MB_ICONMASK) {
    case MB_ICONERROR: kind = GTK_MESSAGE_ERROR; break;
    case MB_ICONQUESTION: kind = GTK_MESSAGE_QUESTION; break;
    case MB_ICONWARNING: kind = GTK_MESSAGE_WARNING; break;
    case MB_ICONINFORMATION: kind = GTK_MESSAGE_INFO; break;
  }
  const UINT buttons = box.type & MB_TYPEMASK;
  // The text is passed through a "%s" format so that percent signs in it are not read as
  // directives.
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, kind, GTK_BUTTONS_NONE,
                                             "%s", Utf16ToUtf8(box.text).c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), Utf16ToUtf8(box.caption).c_str());
  if (buttons == MB_YESNO) {
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_Yes", IDYES);
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_No", IDNO);
  } else {
    if (buttons == MB_OKCANCEL) gtk_dialog_add_button(GTK_DIALOG(dialog), "_Cancel", IDCANCEL);
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_OK", IDOK);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), IDOK);
  }
  sw::ui::MakeTransientFor(GTK_WINDOW(dialog), box.owner);
  int response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  // Only the four button ids pass through; any other response is mapped by box type: OK-only gives
  // IDOK, yes/no gives IDNO, and anything else gives IDCANCEL.
  if (response == IDOK || response == IDCANCEL || response == IDYES || response == IDNO)
    return response;
  // Closed without a button.
  return buttons == MB_OK ? IDOK : buttons == MB_YESNO ? IDNO : IDCANCEL;
}

}  // namespace

void SetMessageBoxRecorder(std::function<int(const MessageBoxRecord&)> recorder) {
  Recorder() = std::move(recorder);
}

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  MessageBoxRecord box{owner, text ? std::u16string(text) : std::u16string(),
                       caption ? std::u16string(caption) : std::u16string(u"Error"), type};
  if (Recorder()) return Recorder()(box);
  if (const auto log = sw::seams::MessageBoxLog()) {
    // When the log write fails, the box is shown rather than answered.
    if (AppendToLog(log->c_str(), box)) return IDOK;
  }
  if (sw::ui::EnsureGtk()) return ShowWithGtk(box);
  sw::Log(sw::LogLevel::kError, "%s: %s", Utf16ToUtf8(box.caption).c_str(), Utf16ToUtf8(box.text).c_str());
  return IDOK;
}
