// Dialogs as GTK windows: each control of the dialog table becomes a widget, group boxes
// become frames holding their controls, OK and Cancel sit in the action area.
#include <gtk/gtk.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/ui/dialog_view.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/gtk_session.h"
#include "platform/win32/text.h"

namespace sw::ui {
namespace {

using K = ControlKind;

// Shows a dialog template as a modal GTK dialog on top of MemoryDialogView's control state. Mirror
// copies that state onto the widgets, and widget signals report back as user actions unless
// updating_ shows that the change came from Mirror.
class GtkDialogView final : public MemoryDialogView {
 public:
  GtkDialogView(const DialogTemplate& dialog, DialogEvents& events)
      : MemoryDialogView(dialog, events) {
    window_ = gtk_dialog_new();
    // Takes ownership of the new window's reference, so window_ stays valid until the destructor
    // drops it.
    g_object_ref_sink(window_);
    gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
    gtk_window_set_modal(GTK_WINDOW(window_), TRUE);
    gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER_ON_PARENT);
    GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(window_));
    gtk_container_set_border_width(GTK_CONTAINER(content), 10);
    gtk_box_set_spacing(GTK_BOX(content), 8);
    // The width is widthDlu times 1.5 in pixels, so 200 gives 300; the height is left to the
    // content.
    gtk_widget_set_size_request(content, dialog.widthDlu * 3 / 2, -1);

    widgets_.assign(dialog.controls.size(), nullptr);
    boxes_.assign(dialog.controls.size(), nullptr);
    // Built in template order. A radio is grouped with the last earlier radio of the same parent
    // (a new group if there is none, or if it has no widget). A control lands in its group's box
    // only if that group was built before it.
    for (size_t i = 0; i < dialog.controls.size(); ++i) Build(static_cast<int>(i), content);
    // Enter activates the OK button.
    gtk_dialog_set_default_response(GTK_DIALOG(window_), IDOK);
    g_signal_connect(window_, "response", G_CALLBACK(OnResponse), this);

    // Setting the widgets from the initial state fires their signals, and updating_ keeps those
    // from counting as user actions.
    ++updating_;
    TitleChanged();
    for (size_t i = 0; i < dialog.controls.size(); ++i) Mirror(static_cast<int>(i));
    --updating_;
  }

  ~GtkDialogView() override {
    gtk_widget_destroy(window_);
    // Pending events are run out so the window's teardown completes before the view is gone.
    g_object_unref(window_);
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  }

  void RunModal(HWND owner) override {
    // A view stopped before being shown never opens its window.
    if (stopped_) return;
    MakeTransientFor(GTK_WINDOW(window_), owner);
    PushOpenDialog(GTK_WINDOW(window_));
    gtk_widget_show_all(window_);
    gtk_window_present(GTK_WINDOW(window_));
    loop_ = g_main_loop_new(nullptr, FALSE);
    // Checked again because a Stop made before loop_ existed could not quit the loop.
    if (!stopped_) g_main_loop_run(loop_);
    g_main_loop_unref(loop_);
    loop_ = nullptr;
    PopOpenDialog();
    // The window is only hidden here; the destructor destroys it.
    gtk_widget_hide(window_);
  }

  void Stop() override {
    stopped_ = true;
    // Quits the loop RunModal is waiting in, if there is one.
    if (loop_) g_main_loop_quit(loop_);
  }

 protected:
  void TitleChanged() override {
    gtk_window_set_title(GTK_WINDOW(window_), Utf16ToUtf8(Title()).c_str());
  }

  // An id not in the template gives index -1, which Mirror ignores.
  void Changed(int id) override { Mirror(Template().IndexOf(id)); }

 private:
  // Shows the state of control i on its widget.
  void Mirror(int i) {
    // Hidden controls have no widget and nothing to show.
    if (i < 0 || !widgets_[i]) return;
    GtkWidget* w = widgets_[i];
    const ControlState& s = StateAt(i);
    ++updating_;
    switch (Template().controls[i].kind) {
      case K::kGroup:
        gtk_frame_set_label(GTK_FRAME(w), Utf16ToUtf8(s.text).c_str());
        // Only the label is greyed out, because making the frame insensitive would grey out every
        // control inside it too.
        if (GtkWidget* label = gtk_frame_get_label_widget(GTK_FRAME(w)))
          gtk_widget_set_sensitive(label, s.enabled);
        break;
      case K::kStatic:
        gtk_label_set_text_with_mnemonic(GTK_LABEL(w), MnemonicText(s.text).c_str());
        break;
      case K::kCheckBox:
      case K::kRadio:
        // Check boxes and radios also take their label from the text below.
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), s.check != 0);
        [[fallthrough]];
      case K::kButton:
      case K::kDefaultButton:
        gtk_button_set_label(GTK_BUTTON(w), MnemonicText(s.text).c_str());
        break;
      case K::kComboList:
        // The list is rebuilt from scratch on every change, then the selection is set again.
        gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(w));
        for (const std::u16string& item : s.items)
          gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(w), Utf16ToUtf8(item).c_str());
        gtk_combo_box_set_active(GTK_COMBO_BOX(w), s.selection);
        break;
      case K::kTabs: {
        // The pages are only made or dropped when their number changes; the names are
        // set in place. A page must outlive a switch GTK is still carrying out.
        GtkNotebook* book = GTK_NOTEBOOK(w);
        const int count = static_cast<int>(s.items.size());
        while (gtk_notebook_get_n_pages(book) > count) gtk_notebook_remove_page(book, -1);
        while (gtk_notebook_get_n_pages(book) < count) {
          GtkWidget* page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
          gtk_widget_show(page);
          gtk_notebook_append_page(book, page, nullptr);
        }
        for (int p = 0; p < count; ++p) {
          GtkWidget* page = gtk_notebook_get_nth_page(book, p);
          const std::string name = Utf16ToUtf8(s.items[p]);
          const char* shown = gtk_notebook_get_tab_label_text(book, page);
          if (!shown || name != shown) gtk_notebook_set_tab_label_text(book, page, name.c_str());
        }
        // The page is not set while GTK is switching pages itself on the user's click.
        if (s.selection >= 0 && !switchingPage_ && gtk_notebook_get_current_page(book) != s.selection)
          gtk_notebook_set_current_page(book, s.selection);
        break;
      }
      case K::kTrackbar: {
        // The scale is inverted and shows the position mirrored: the knob stays where the
        // position puts it (the minimum at the top) while the filled part grows from the
        // bottom, so a bar whose top means more looks fuller as its knob goes up.
        GtkScale* scale = GTK_SCALE(w);
        // A range whose maximum is not above its minimum is widened to one step, so GTK gets a
        // non-empty range.
        const int max = s.max > s.min ? s.max : s.min + 1;
        gtk_range_set_range(GTK_RANGE(scale), s.min, max);
        gtk_range_set_value(GTK_RANGE(scale), Mirrored(s, s.pos));
        gtk_scale_clear_marks(scale);
        // Puts marks on both sides, one every ticFreq positions.
        for (int v = s.min; v <= s.max; v += s.ticFreq) {
          gtk_scale_add_mark(scale, Mirrored(s, v), GTK_POS_LEFT, nullptr);
          gtk_scale_add_mark(scale, Mirrored(s, v), GTK_POS_RIGHT, nullptr);
        }
        break;
      }
    }
    if (Template().controls[i].kind != K::kGroup) gtk_widget_set_sensitive(w, s.enabled);
    --updating_;
  }

  void Build(int i, GtkWidget* content) {
    const DialogControl& c = Template().controls[i];
    if (c.hidden) return;
    GtkWidget* w = nullptr;
    // OK and Cancel become the dialog's action buttons, each answering with its own id as the
    // response. They reach the view through OnResponse rather than a clicked handler.
    if (c.id == IDOK || c.id == IDCANCEL) {
      widgets_[i] = gtk_dialog_add_button(GTK_DIALOG(window_), "", c.id);
      gtk_button_set_use_underline(GTK_BUTTON(widgets_[i]), TRUE);
      return;
    }
    switch (c.kind) {
      case K::kGroup: {
        w = gtk_frame_new("");
        boxes_[i] = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
        gtk_container_set_border_width(GTK_CONTAINER(boxes_[i]), 8);
        gtk_container_add(GTK_CONTAINER(w), boxes_[i]);
        break;
      }
      case K::kStatic:
        w = gtk_label_new("");
        gtk_label_set_line_wrap(GTK_LABEL(w), TRUE);
        gtk_label_set_max_width_chars(GTK_LABEL(w), 50);
        gtk_label_set_xalign(GTK_LABEL(w), 0.0f);
        break;
      case K::kButton:
      case K::kDefaultButton:
        w = gtk_button_new_with_mnemonic("");
        gtk_widget_set_halign(w, GTK_ALIGN_START);
        g_signal_connect(w, "clicked", G_CALLBACK(OnClicked), this);
        break;
      case K::kCheckBox:
        w = gtk_check_button_new_with_mnemonic("");
        g_signal_connect(w, "toggled", G_CALLBACK(OnToggled), this);
        break;
      case K::kRadio: {
        GtkWidget* mate = nullptr;
        for (int j = 0; j < i; ++j)
          if (Template().controls[j].kind == K::kRadio && Template().controls[j].parent == c.parent)
            mate = widgets_[j];
        w = mate ? gtk_radio_button_new_with_mnemonic_from_widget(GTK_RADIO_BUTTON(mate), "")
                 : gtk_radio_button_new_with_mnemonic(nullptr, "");
        g_signal_connect(w, "toggled", G_CALLBACK(OnToggled), this);
        break;
      }
      case K::kComboList:
        w = gtk_combo_box_text_new();
        g_signal_connect(w, "changed", G_CALLBACK(OnComboChanged), this);
        break;
      case K::kTabs:
        w = gtk_notebook_new();
        g_signal_connect(w, "switch-page", G_CALLBACK(OnSwitchPage), this);
        break;
      case K::kTrackbar:
        // Like the native control, the minimum is at the top (see Mirror).
        w = gtk_scale_new_with_range(GTK_ORIENTATION_VERTICAL, 0, 100, 1);
        gtk_scale_set_draw_value(GTK_SCALE(w), FALSE);
        gtk_scale_set_has_origin(GTK_SCALE(w), TRUE);
        gtk_range_set_inverted(GTK_RANGE(w), TRUE);
        gtk_widget_set_size_request(w, -1, 150);
        gtk_widget_set_halign(w, GTK_ALIGN_CENTER);
        g_signal_connect(w, "value-changed", G_CALLBACK(OnValueChanged), this);
        break;
    }
    widgets_[i] = w;
    // The control id tagged on the widget is how the signal handlers find which control acted.
    g_object_set_data(G_OBJECT(w), "sw-control-id", GINT_TO_POINTER(c.id));
    // A control with no parent, or whose group has no box (hidden or not yet built), goes straight
    // into the content area.
    GtkWidget* parent = c.parent >= 0 && boxes_[c.parent] ? boxes_[c.parent] : content;
    gtk_box_pack_start(GTK_BOX(parent), w, FALSE, FALSE, 0);
  }

  // A widget without the tag gives 0.
  static int IdOf(gpointer widget) {
    return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), "sw-control-id"));
  }

  static void OnResponse(GtkDialog*, gint response, gpointer self) {
    auto* v = static_cast<GtkDialogView*>(self);
    if (v->updating_) return;
    // The window's close box cancels the dialog; OK and Cancel click their controls.
    if (response == GTK_RESPONSE_DELETE_EVENT)
      v->UserCancel();
    else if (response == IDOK || response == IDCANCEL)
      v->UserClick(response);
  }
  static void OnClicked(GtkButton* b, gpointer self) {
    auto* v = static_cast<GtkDialogView*>(self);
    if (!v->updating_) v->UserClick(IdOf(b));
  }
  static void OnToggled(GtkToggleButton* b, gpointer self) {
    auto* v = static_cast<GtkDialogView*>(self);
    if (v->updating_) return;
    // A radio button that was switched off by its mate's click reports nothing.
    if (GTK_IS_RADIO_BUTTON(b) && !gtk_toggle_button_get_active(b)) return;
    v->UserClick(IdOf(b));
  }
  static void OnComboChanged(GtkComboBox* box, gpointer self) {
    auto* v = static_cast<GtkDialogView*>(self);
    int index = gtk_combo_box_get_active(box);
    // Index -1 (no active item, as while the list is emptied) is not reported.
    if (!v->updating_ && index >= 0) v->UserSelectComboItem(IdOf(box), index);
  }
  static void OnSwitchPage(GtkNotebook* book, GtkWidget*, guint page, gpointer self) {
    auto* v = static_cast<GtkDialogView*>(self);
    if (v->updating_) return;
    // GTK selects the page itself once the handlers have run.
    ++v->switchingPage_;
    v->UserSelectTab(IdOf(book), static_cast<int>(page));
    --v->switchingPage_;
  }
  static void OnValueChanged(GtkRange* range, gpointer self) {
    auto* v = static_cast<GtkDialogView*>(self);
    if (v->updating_) return;
    const int i = v->Template().IndexOf(IdOf(range));
    if (i < 0) return;
    // The scale's value is rounded and mirrored back: with min 0 and max 10, a shown 7.4 becomes 7
    // and the position becomes 3.
    const int shown = static_cast<int>(std::lround(gtk_range_get_value(range)));
    v->UserMoveTrackbar(IdOf(range), Mirrored(v->StateAt(i), shown));
  }

  // A trackbar position as the inverted scale shows it, and back.
  static int Mirrored(const ControlState& s, int value) {
    // The mapping is its own inverse: with min 0 and max 10, 3 maps to 7 and 7 to 3. With min =
    // max = 5 the range is taken as 5..6, so 5 maps to 6.
    return s.min + (s.max > s.min ? s.max : s.min + 1) - value;
  }

  GtkWidget* window_ = nullptr;
  std::vector<GtkWidget*> widgets_;
  std::vector<GtkWidget*> boxes_;
  GMainLoop* loop_ = nullptr;
  bool stopped_ = false;
  // These are counters, not flags, so nested increments such as the constructor's around Mirror's
  // own unwind correctly.
  int updating_ = 0;
  int switchingPage_ = 0;
};

}  // namespace

std::unique_ptr<DialogView> MakeGtkDialogView(const DialogTemplate& dialog, DialogEvents& events) {
  // Without GTK no view is made, and DialogBoxParamW reports that there is no display.
  if (!EnsureGtk()) return nullptr;
  return std::make_unique<GtkDialogView>(dialog, events);
}

}  // namespace sw::ui
