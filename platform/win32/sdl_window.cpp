#include "platform/win32/sdl_window.h"
#include "platform/log.h"

#include <dlfcn.h>

#include <string>

#include <SDL2/SDL.h>

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string_view>
#include <unordered_map>

namespace {

struct WindowTable {
  std::mutex lock;
  std::unordered_map<HWND, SDL_Window*> byHandle;
  std::unordered_map<SDL_Window*, HWND> byWindow;
  std::uintptr_t next = 0x1000;
};

WindowTable& Table() {
  static WindowTable t;
  return t;
}

}  // namespace

SDL_Window* SdlWindowFromHwnd(HWND hwnd) {
  WindowTable& t = Table();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.byHandle.find(hwnd);
  return it == t.byHandle.end() ? nullptr : it->second;
}

HWND HwndFromSdlWindow(SDL_Window* window) {
  if (!window) return nullptr;
  WindowTable& t = Table();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.byWindow.find(window);
  if (it != t.byWindow.end()) return it->second;
  HWND h = reinterpret_cast<HWND>(t.next);
  t.next += 0x10;
  t.byHandle[h] = window;
  t.byWindow[window] = h;
  return h;
}

void ForgetSdlWindow(SDL_Window* window) {
  WindowTable& t = Table();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.byWindow.find(window);
  if (it == t.byWindow.end()) return;
  t.byHandle.erase(it->second);
  t.byWindow.erase(it);
}

#if defined(__SANITIZE_ADDRESS__)
// Under LeakSanitizer: keep the GL driver modules mapped until the process ends. Mesa
// unloads them at exit, and a leak inside an unloaded module is reported without a
// module name, so the third-party suppressions could not match it.
static void PinGlDriverModules() {
  void* egl = dlopen("libEGL_mesa.so.0", RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
  dlopen("libglapi.so.0", RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
  if (!egl) return;
  Dl_info info{};
  void* sym = dlsym(egl, "__egl_Main");
  if (!sym || !dladdr(sym, &info) || !info.dli_fname) return;
  std::string dir(info.dli_fname);
  dir = dir.substr(0, dir.find_last_of('/') + 1) + "dri/";
  for (const char* driver : {"swrast_dri.so", "kms_swrast_dri.so"})
    dlopen((dir + driver).c_str(), RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
}
#endif

namespace {

// Set once video could not start (no driver, or no display): said once, and it stays.
bool g_videoFailed = false;

// Drivers that draw where nobody can see it. SDL falls back to one when no display can be
// reached; they are used only when SDL_VIDEODRIVER names them.
bool IsHeadlessDriver(std::string_view driver) { return driver == "offscreen" || driver == "dummy"; }

bool DriverAskedFor(std::string_view driver) {
  const char* wanted = SDL_GetHint(SDL_HINT_VIDEODRIVER);  // the variable of that name
  std::string_view list = wanted ? wanted : "";
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    if (list.substr(0, comma) == driver) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace

bool EnsureSdlVideo() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  if (g_videoFailed) return false;
#if defined(__SANITIZE_ADDRESS__)
  PinGlDriverModules();
#endif
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    g_videoFailed = true;
    sw::Log(sw::LogLevel::kError, "video could not start: %s", SDL_GetError());
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && IsHeadlessDriver(driver) && !DriverAskedFor(driver)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    g_videoFailed = true;
    sw::Log(sw::LogLevel::kError,
            "no display: DISPLAY and WAYLAND_DISPLAY lead to none (SDL_VIDEODRIVER=offscreen draws "
            "without one)");
    return false;
  }
  return true;
}

bool SdlVideoFailed() { return g_videoFailed; }
