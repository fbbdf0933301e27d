/*
 * Embeds SDL windows into foreign X11 windows over a connection of its own, opened on first use. A
 * child X window is made inside the named parent and checked through XSync and an error handler
 * that only records the code, then wrapped by SDL_CreateWindowFrom. The children made are listed
 * in g_children, which DestroyForeignChild and TakeDestroyedForeignChildren keep current, the
 * latter from DestroyNotify events on the connection.
 */
#include "platform/win32/window_x11.h"
#include "platform/log.h"

#include <SDL2/SDL.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

Display* g_display = nullptr;
// The last X error code; callers set it to 0, make the X calls, then read it.
int g_lastError = 0;
std::vector<unsigned long> g_children;

// X errors on our connection or SDL's are reported here and never end the process (a
// preview parent may vanish at any moment); the caller checks g_lastError after XSync.
int RecordError(Display*, XErrorEvent* event) {
  g_lastError = event->error_code;
  return 0;
}

// A lost X connection ends the process at once with status 1, without running exit handlers.
int ConnectionLost(Display*) { _exit(1); }

Display* Connection() {
  if (!g_display) {
    g_display = XOpenDisplay(nullptr);
  }
  // The handler is set on every call, so a handler installed elsewhere in between is replaced
  // again.
  if (g_display) XSetErrorHandler(RecordError);
  return g_display;
}

// X resource ids fit in 29 bits, so 0 and anything above 0x1FFFFFFF cannot be a window.
bool ValidXid(unsigned long xid) { return xid != 0 && xid <= 0x1FFFFFFFul; }

}  // namespace

void InstallXConnectionLossHandler() { XSetIOErrorHandler(ConnectionLost); }

bool CreateForeignChild(unsigned long parent, int x, int y, int width, int height, bool visible,
                        ForeignChild* out) {
  if (!ValidXid(parent)) {
    sw::Log(sw::LogLevel::kError, "preview: %lu is not an X11 window id", parent);
    return false;
  }
  Display* display = Connection();
  if (!display) {
    sw::Log(sw::LogLevel::kError, "preview: no X11 display");
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) {
    sw::Log(sw::LogLevel::kError, "preview: the video driver is not X11");
    return false;
  }
  g_lastError = 0;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, parent, &attributes) || g_lastError) {
    sw::Log(sw::LogLevel::kError, "preview: parent window %lu does not exist", parent);
    return false;
  }
  int screen = DefaultScreen(display);
  // Sizes are at least 1, since X rejects zero-sized windows.
  Window child = XCreateSimpleWindow(display, parent, x, y, std::max(width, 1),
                                     std::max(height, 1), 0, BlackPixel(display, screen),
                                     BlackPixel(display, screen));
  // StructureNotifyMask makes the server report the child's destruction, which
  // TakeDestroyedForeignChildren reads.
  XSelectInput(display, child, StructureNotifyMask);
  if (visible) XMapWindow(display, child);
  // XSync waits for the server so that any error from the calls above has reached RecordError.
  XSync(display, False);
  if (g_lastError) {
    sw::Log(sw::LogLevel::kError, "preview: could not make a window in parent %lu", parent);
    XDestroyWindow(display, child);
    XSync(display, False);
    return false;
  }
  SDL_SetHint(SDL_HINT_VIDEO_FOREIGN_WINDOW_OPENGL, "1");
  SDL_Window* window = SDL_CreateWindowFrom(reinterpret_cast<void*>(static_cast<std::uintptr_t>(child)));
  // Set again after SDL_CreateWindowFrom so that X errors keep going to RecordError.
  XSetErrorHandler(RecordError);
  if (!window) {
    sw::Log(sw::LogLevel::kError, "preview: %s", SDL_GetError());
    XDestroyWindow(display, child);
    XSync(display, False);
    return false;
  }
  g_children.push_back(child);
  out->window = window;
  out->xid = child;
  return true;
}

void DestroyForeignChild(unsigned long xid) {
  auto it = std::find(g_children.begin(), g_children.end(), xid);
  // Only children made here are destroyed, and only while the connection exists.
  if (it == g_children.end() || !g_display) return;
  g_children.erase(it);
  XDestroyWindow(g_display, xid);
  XSync(g_display, False);
}

bool ForeignWindowSize(unsigned long xid, int* width, int* height) {
  if (!ValidXid(xid)) return false;
  Display* display = Connection();
  if (!display) return false;
  g_lastError = 0;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, xid, &attributes) || g_lastError) return false;
  *width = attributes.width;
  *height = attributes.height;
  return true;
}

// Reads every pending event on the connection; any event other than a DestroyNotify for a listed
// child is discarded.
std::vector<unsigned long> TakeDestroyedForeignChildren() {
  std::vector<unsigned long> destroyed;
  if (!g_display) return destroyed;
  while (XPending(g_display)) {
    XEvent event;
    XNextEvent(g_display, &event);
    if (event.type != DestroyNotify) continue;
    auto it = std::find(g_children.begin(), g_children.end(), event.xdestroywindow.window);
    if (it == g_children.end()) continue;
    g_children.erase(it);
    destroyed.push_back(event.xdestroywindow.window);
  }
  return destroyed;
}
