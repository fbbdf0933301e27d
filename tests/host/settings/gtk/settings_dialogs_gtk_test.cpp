// The settings dialogs on real GTK widgets, worked as a user would: the display settings
// of two monitors with their tabs switched by keyboard, and the volume bar.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/AppSettings.h"
#include "host/CMoireScreensaver.h"
#include "host/SettingsDialogs.h"
#include "platform/win32/text.h"
#include "tests/host/settings/settings_fixture.h"
#include "tests/support/patience.h"
#include "tests/support/x11_display.h"

namespace settings_test {
namespace {

// The first widget below root that is of the type and, when label is given, whose button
// label or label text is that text.
GtkWidget* FindWidget(GtkWidget* root, GType type, const char* label = nullptr) {
  if (G_TYPE_CHECK_INSTANCE_TYPE(root, type)) {
    if (!label) return root;
    const char* text = GTK_IS_BUTTON(root) ? gtk_button_get_label(GTK_BUTTON(root))
                       : GTK_IS_LABEL(root) ? gtk_label_get_text(GTK_LABEL(root))
                                            : nullptr;
    if (text && std::string(text) == label) return root;
  }
  if (!GTK_IS_CONTAINER(root)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(root));
  GtkWidget* found = nullptr;
  for (GList* it = children; it && !found; it = it->next) found = FindWidget(GTK_WIDGET(it->data), type, label);
  g_list_free(children);
  return found;
}

GtkWindow* VisibleWindow(const char* title) {
  GList* all = gtk_window_list_toplevels();
  GtkWindow* found = nullptr;
  for (GList* it = all; it; it = it->next) {
    const char* t = gtk_window_get_title(GTK_WINDOW(it->data));
    if (t && std::string(t) == title && gtk_widget_get_visible(GTK_WIDGET(it->data))) found = GTK_WINDOW(it->data);
  }
  g_list_free(all);
  return found;
}

// A user working the dialogs: each step waits for its window, then acts on it. A step
// that opens a dialog clicks from an idle callback, so that the dialog's own loop runs
// the following steps. Once the tests' patience is over every open dialog is closed, so
// that a fault never hangs.
class User {
 public:
  using Step = std::function<bool()>;  // true when done, false to try again later
  explicit User(std::vector<Step> steps) : steps_(std::move(steps)) {
    timer_ = g_timeout_add(100, &User::Tick, this);
  }
  ~User() {
    if (timer_) g_source_remove(timer_);
  }
  bool finished() const { return next_ == steps_.size(); }

  // Clicks the button from an idle callback (it may open a modal dialog).
  static void ClickLater(GtkWidget* button) {
    g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, [](gpointer b) -> gboolean {
      gtk_button_clicked(GTK_BUTTON(b));
      return G_SOURCE_REMOVE;
    }, g_object_ref(button), g_object_unref);
  }

 private:
  static gboolean Tick(gpointer self) {
    auto* u = static_cast<User*>(self);
    if (sw_test::PatienceLeft() <= 0) {
      // Give up: close whatever is open (each answers as by its close box).
      ADD_FAILURE() << "the user got stuck at step " << u->next_;
      GList* all = gtk_window_list_toplevels();
      for (GList* it = all; it; it = it->next)
        if (gtk_widget_get_visible(GTK_WIDGET(it->data))) gtk_window_close(GTK_WINDOW(it->data));
      g_list_free(all);
      return G_SOURCE_CONTINUE;
    }
    if (u->next_ < u->steps_.size() && u->steps_[u->next_]()) ++u->next_;
    if (u->finished()) {
      u->timer_ = 0;
      return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
  }
  std::vector<Step> steps_;
  size_t next_ = 0;
  guint timer_ = 0;
};

class SettingsDialogsOnGtk : public SettingsStore {
 protected:
  SettingsDialogsOnGtk() { std::copy_n(u"Vivarell", 9, saver.windowTitle); }
  SettingsSaver saver;
  SettingsDialogs dialogs{saver};
};

// A step that clicks a button of a window once that window shows.
User::Step Click(const char* window, const char* button, bool later = false) {
  return [=] {
    GtkWindow* w = VisibleWindow(window);
    if (!w) return false;
    GtkWidget* b = FindWidget(GTK_WIDGET(w), GTK_TYPE_BUTTON, button);
    EXPECT_TRUE(b) << button;
    if (!b) return false;
    if (later)
      User::ClickLater(b);
    else
      gtk_button_clicked(GTK_BUTTON(b));
    return true;
  };
}

// The program's own settings mode on two virtual displays, as `emberleaf /c` runs it.
TEST_F(SettingsDialogsOnGtk, MonitorTabsSwitchBothWaysByKeyboardAndOkKeepsEachMonitorsEdits) {
  NEEDS_DISPLAY();
  setenv("SCENEWEAVER_DISPLAYS", "800x600+0+0,640x480+800+0", 1);
  CMoireScreensaver app;
  std::copy_n(u"Vivarell", 9, app.windowTitle);
  app.EnumerateMonitors();
  app.d3d = app.CreateDirect3D();
  ASSERT_TRUE(app.d3d);
  ASSERT_EQ(app.EnumerateDevices(), S_OK);
  ASSERT_EQ(app.adapterCount, 2);
  app.LoadSettings();
  const std::string names[] = {Utf16ToUtf8(app.monitors[0].adapterDescription),
                               Utf16ToUtf8(app.monitors[1].adapterDescription)};

  GtkWidget* book = nullptr;
  GtkWindow* display = nullptr;
  // Whether the dialog shows the adapter of monitor m.
  auto showsMonitor = [&](int m) { return FindWidget(GTK_WIDGET(display), GTK_TYPE_LABEL, names[m].c_str()) != nullptr; };
  auto page = [&] { return gtk_notebook_get_current_page(GTK_NOTEBOOK(book)); };
  auto checked = [&](const char* label) {
    GtkWidget* r = FindWidget(GTK_WIDGET(display), GTK_TYPE_RADIO_BUTTON, label);
    EXPECT_TRUE(r) << label;
    return r && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(r));
  };
  constexpr const char* kShow = "Display _screen saver on this monitor";
  constexpr const char* kNothing = "Display _nothing on this monitor";
  // Ctrl+PgDn and Ctrl+PgUp on the tabs, through the key bindings a key press uses.
  auto press = [&](guint key) { EXPECT_TRUE(gtk_bindings_activate(G_OBJECT(book), key, GDK_CONTROL_MASK)); };
  User user({
      Click("Vivarell", "_Display Settings...", true),
      [&] {
        display = VisibleWindow("Display Settings");
        if (!display) return false;
        book = FindWidget(GTK_WIDGET(display), GTK_TYPE_NOTEBOOK);
        EXPECT_TRUE(book);
        if (!book) return false;
        EXPECT_EQ(gtk_notebook_get_n_pages(GTK_NOTEBOOK(book)), 2);
        EXPECT_EQ(page(), 0);
        EXPECT_TRUE(showsMonitor(0));
        press(GDK_KEY_Page_Down);
        EXPECT_EQ(page(), 1);
        EXPECT_TRUE(showsMonitor(1));
        EXPECT_TRUE(checked(kShow));
        gtk_button_clicked(GTK_BUTTON(FindWidget(GTK_WIDGET(display), GTK_TYPE_RADIO_BUTTON, kNothing)));
        press(GDK_KEY_Page_Up);
        EXPECT_EQ(page(), 0);
        EXPECT_TRUE(showsMonitor(0));
        EXPECT_TRUE(checked(kShow));
        press(GDK_KEY_Page_Down);
        EXPECT_EQ(page(), 1);
        EXPECT_TRUE(checked(kNothing));
        // The tabs keep the monitors' names.
        for (int p = 0; p < 2; ++p)
          EXPECT_EQ(std::string(gtk_notebook_get_tab_label_text(GTK_NOTEBOOK(book),
                                                                gtk_notebook_get_nth_page(GTK_NOTEBOOK(book), p))),
                    "Monitor " + std::to_string(p + 1));
        return true;
      },
      Click("Display Settings", "OK"),
      [&] { return !VisibleWindow("Display Settings"); },
      Click("Vivarell", "OK"),
  });
  EXPECT_EQ(app.settings.ShowSettingsDialog(), IDOK);
  EXPECT_TRUE(user.finished());
  EXPECT_FALSE(app.adapters[0]->leaveBlack);
  EXPECT_TRUE(app.adapters[1]->leaveBlack);
  EXPECT_EQ(GetDword(ScreenKey(1), u"Leave Black"), 0u);
  EXPECT_EQ(GetDword(ScreenKey(2), u"Leave Black"), 1u);
  app.ReleaseAdapters();
  app.d3d->Release();
  app.d3d = nullptr;
  unsetenv("SCENEWEAVER_DISPLAYS");
}

// A vertical scale as the theme draws it: where its knob is, and which side of the knob
// the filled part of the bar is on (the colourful side; the empty trough is grey).
struct ScaleLook {
  double knob = 0;  // the knob's centre: 0 at the top of the bar, 1 at the bottom
  bool filledBelow = false;
  bool filledAbove = false;
};

ScaleLook Look(GtkWidget* scale) {
  // A value just changed moves the knob at the scale's next allocation, which GTK makes
  // at its next frame: make it now, at the place the scale already has, before drawing.
  GtkAllocation place{};
  gtk_widget_get_allocation(scale, &place);
  gtk_widget_size_allocate_with_baseline(scale, &place, gtk_widget_get_allocated_baseline(scale));
  const int width = gtk_widget_get_allocated_width(scale), height = gtk_widget_get_allocated_height(scale);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  gtk_widget_draw(scale, cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  GdkRectangle bar{};
  gtk_range_get_range_rect(GTK_RANGE(scale), &bar);
  int knobStart = 0, knobEnd = 0;
  gtk_range_get_slider_range(GTK_RANGE(scale), &knobStart, &knobEnd);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  // Colourfulness of the bar's centre column at row y (premultiplied 0xAARRGGBB).
  auto chroma = [&](int y) {
    const auto p = *reinterpret_cast<const uint32_t*>(data + y * stride + (bar.x + bar.width / 2) * 4);
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return std::max({r, g, b}) - std::min({r, g, b});
  };
  ScaleLook look;
  look.knob = ((knobStart + knobEnd) / 2.0 - bar.y) / bar.height;
  look.filledAbove = chroma((bar.y + knobStart) / 2) > 60;
  look.filledBelow = chroma((knobEnd + bar.y + bar.height) / 2) > 60;
  cairo_surface_destroy(surface);
  return look;
}

TEST_F(SettingsDialogsOnGtk, TheVolumeBarIsFullerTheLouderAndItsKnobGoesUpForLouder) {
  NEEDS_DISPLAY();
  saver.AddMonitor();
  SetDword(kKey, kSoundVolumeValue, 80);
  GtkWidget* scale = nullptr;
  ScaleLook loud, louder;
  User user({
      Click("Vivarell", "_Sound Settings...", true),
      [&] {
        GtkWindow* w = VisibleWindow("Sound Settings");
        if (!w || !gtk_widget_get_mapped(GTK_WIDGET(w))) return false;
        scale = FindWidget(GTK_WIDGET(w), GTK_TYPE_SCALE);
        EXPECT_TRUE(scale);
        if (!scale) return false;
        loud = Look(scale);
        // The user presses Up five times.
        for (int i = 0; i < 5; ++i) gtk_bindings_activate(G_OBJECT(scale), GDK_KEY_Up, GdkModifierType(0));
        while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
        louder = Look(scale);
        return true;
      },
      Click("Sound Settings", "OK"),
      [&] { return !VisibleWindow("Sound Settings"); },
      Click("Vivarell", "Cancel"),
  });
  EXPECT_EQ(dialogs.ShowSettingsDialog(), IDCANCEL);
  EXPECT_TRUE(user.finished());
  // Volume 80: the knob sits a fifth of the way down, the bar filled below it.
  EXPECT_NEAR(loud.knob, 0.2, 0.1);
  EXPECT_TRUE(loud.filledBelow);
  EXPECT_FALSE(loud.filledAbove);
  // Up is louder, and the knob goes up.
  EXPECT_LT(louder.knob, loud.knob);
  EXPECT_TRUE(louder.filledBelow);
  EXPECT_FALSE(louder.filledAbove);
  EXPECT_EQ(GetDword(kKey, kSoundVolumeValue), 85u);
}

}  // namespace
}  // namespace settings_test
