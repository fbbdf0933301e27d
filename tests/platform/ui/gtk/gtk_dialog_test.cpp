// The GTK views on a real display (the test command runs them under xvfb-run).
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win32/windows.h"
#include "tests/support/patience.h"
#include "tests/support/x11_display.h"

namespace {

// Depth-first search, root included, returning the first widget of type and stopping there; the
// child list from gtk_container_get_children is freed after the loop.
GtkWidget* FindWidget(GtkWidget* root, GType type) {
  if (G_TYPE_CHECK_INSTANCE_TYPE(root, type)) return root;
  if (!GTK_IS_CONTAINER(root)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(root));
  GtkWidget* found = nullptr;
  for (GList* it = children; it && !found; it = it->next)
    found = FindWidget(GTK_WIDGET(it->data), type);
  g_list_free(children);
  return found;
}

// Returns the last visible toplevel whose title equals title, or null; only the list is freed, not
// its windows.
GtkWindow* WindowTitled(const char* title) {
  GList* all = gtk_window_list_toplevels();
  GtkWindow* found = nullptr;
  for (GList* it = all; it; it = it->next) {
    const char* t = gtk_window_get_title(GTK_WINDOW(it->data));
    if (t && std::string(t) == title && gtk_widget_get_visible(GTK_WIDGET(it->data)))
      found = GTK_WINDOW(it->data);
  }
  g_list_free(all);
  return found;
}

// One WM_COMMAND as the dialog procedure saw it: control id, notification code and the combo box
// selection at that moment.
struct Command {
  int id, code, selection;
};
std::vector<Command> g_commands;
HWND g_dialog = nullptr;
// Source id of the fallback timer, reset to zero when it fires.
guint g_guard = 0;

INT_PTR SettingsProc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_INITDIALOG) {
    g_dialog = dlg;
    SetWindowTextW(dlg, u"Vivarell");
    for (const char16_t* s : {u"Stretch", u"Fit", u"Fill"})
      SendDlgItemMessageW(dlg, 1023, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    // Index 2 ("Fill") starts selected, and the timer below checks that the GTK combo box shows
    // it.
    SendDlgItemMessageW(dlg, 1023, CB_SETCURSEL, 2, 0);
    // The user picks "Fit", then closes the window.
    g_timeout_add(200, [](gpointer) -> gboolean {
      GtkWindow* w = WindowTitled("Vivarell");
      if (!w) return G_SOURCE_CONTINUE;
      GtkWidget* combo = FindWidget(GTK_WIDGET(w), GTK_TYPE_COMBO_BOX);
      EXPECT_TRUE(combo);
      if (combo) {
        EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(combo)), 2);
        gtk_combo_box_set_active(GTK_COMBO_BOX(combo), 1);
      }
      gtk_window_close(w);
      return G_SOURCE_REMOVE;
    }, nullptr);
    // Never hang: end the dialog when the close did not.
    g_guard = g_timeout_add_seconds(static_cast<guint>(sw_test::PatienceLeft()) + 1, [](gpointer) -> gboolean {
      g_guard = 0;
      EndDialog(g_dialog, -2);
      return G_SOURCE_REMOVE;
    }, nullptr);
    return TRUE;
  }
  if (msg == WM_COMMAND) {
    g_commands.push_back({LOWORD(wp), HIWORD(wp),
                          static_cast<int>(SendDlgItemMessageW(dlg, 1023, CB_GETCURSEL, 0, 0))});
    // Only OK and Cancel end the dialog, each with its id as the result.
    if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) EndDialog(dlg, LOWORD(wp));
    return TRUE;
  }
  return FALSE;
}

TEST(GtkDialog, SettingsDialogShowsReportsAndClosesAsCancel) {
  NEEDS_DISPLAY();
  g_commands.clear();
  // The owner is a window id the X server does not know: the dialog shows unowned.
  HWND missingOwner = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x1FFFFFF0));
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(106), missingOwner, SettingsProc, 0), IDCANCEL);
  // Remove the fallback timer if it has not fired, so it cannot end a later dialog.
  if (g_guard) g_source_remove(g_guard);
  ASSERT_EQ(g_commands.size(), 2u);
  EXPECT_EQ(g_commands[0].id, 1023);
  EXPECT_EQ(g_commands[0].code, CBN_SELCHANGE);
  EXPECT_EQ(g_commands[0].selection, 1);
  EXPECT_EQ(g_commands[1].id, IDCANCEL);
  EXPECT_FALSE(WindowTitled("Vivarell"));
}

TEST(GtkDialog, MessageBoxClosedWithoutAButtonAnswersOk) {
  NEEDS_DISPLAY();
  g_timeout_add(200, [](gpointer) -> gboolean {
    GtkWindow* w = WindowTitled("Vivarell");
    if (!w) return G_SOURCE_CONTINUE;
    EXPECT_TRUE(GTK_IS_MESSAGE_DIALOG(w));
    // A delete event response is what closing a box without any button sends.
    gtk_dialog_response(GTK_DIALOG(w), GTK_RESPONSE_DELETE_EVENT);
    return G_SOURCE_REMOVE;
  }, nullptr);
  EXPECT_EQ(MessageBoxW(nullptr, u"Could not create the Direct3D device.", u"Vivarell", MB_ICONERROR),
            IDOK);
}

}  // namespace
