#include "platform/win32/sdl_window.h"

#include <SDL2/SDL.h>

#include <cstdint>
#include <cstdio>
#include <mutex>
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

bool EnsureSdlVideo() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "video could not start: %s\n", SDL_GetError());
    return false;
  }
  return true;
}
