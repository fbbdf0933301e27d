/*
 * Starts GTK once on demand, turns Win32 access-key text into GTK mnemonics, and keeps a stack of
 * open GTK dialogs so new dialogs and message boxes sit above the innermost one. With no dialog
 * open, the owner handle is mapped to an X11 window, through SDL for our windows or as a raw id
 * otherwise, and that foreign window becomes the parent.
 */
#include "platform/ui/gtk_session.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <vector>

#include "platform/ui/dialogs.h"
#include "platform/win32/sdl_window.h"

#include "platform/win32/text.h"

namespace sw::ui {

bool EnsureGtk() {
  // The static initialiser runs the lambda once, so later calls return the cached result even when
  // GTK failed to start.
  static const bool ok = [] {
    gtk_disable_setlocale();
    return gtk_init_check(nullptr, nullptr) != FALSE;
  }();
  return ok;
}

// '&&' yields a literal '&', a lone '&' becomes '_', and existing underscores are doubled so GTK
// shows them; e.g. u"Save && E_xit &Now" becomes "Save & E__xit _Now".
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

namespace {

std::vector<GtkWindow*>& OpenDialogs() {
  static auto* stack = new std::vector<GtkWindow*>;
  return *stack;
}

// The X11 id of the owner window, or 0.
unsigned long X11WindowOf(HWND owner) {
  // Dialog handles have no X11 window, so they give 0.
  if (!owner || IsDialogHandle(owner)) return 0;
  if (SDL_Window* w = SdlWindowFromHwnd(owner)) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(w, &info) && info.subsystem == SDL_SYSWM_X11)
      return static_cast<unsigned long>(info.info.x11.window);
    // An SDL window on another video backend also gives 0.
    return 0;
  }
  auto raw = reinterpret_cast<std::uintptr_t>(owner);
  return raw <= 0x1FFFFFFF ? static_cast<unsigned long>(raw) : 0;  // X11 ids have 29 bits
}

}  // namespace

void PushOpenDialog(GtkWindow* window) { OpenDialogs().push_back(window); }
void PopOpenDialog() {
  if (!OpenDialogs().empty()) OpenDialogs().pop_back();
}

void MakeTransientFor(GtkWindow* window, HWND owner) {
  if (!OpenDialogs().empty()) {
    gtk_window_set_transient_for(window, OpenDialogs().back());
    return;
  }
  unsigned long xid = X11WindowOf(owner);
  GdkDisplay* display = gdk_display_get_default();
  if (!xid || !display || !GDK_IS_X11_DISPLAY(display)) return;
  GdkWindow* foreign = gdk_x11_window_foreign_new_for_display(display, xid);
  if (!foreign) return;
  // Realizing creates the GdkWindow, so it can take the foreign parent before the dialog is shown.
  gtk_widget_realize(GTK_WIDGET(window));
  if (GdkWindow* own = gtk_widget_get_window(GTK_WIDGET(window)))
    gdk_window_set_transient_for(own, foreign);
  g_object_unref(foreign);
}

}  // namespace sw::ui
