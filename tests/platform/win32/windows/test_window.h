// A window class whose procedure records every message, and queue helpers.
#pragma once

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/win32/sdl_window.h"
#include "platform/win32/winuser.h"

// One call to RecordingProc: the target window and the message with its parameters.
struct Recorded {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// A single list shared by every recording window in the process; PumpAndTake and Settle clear it.
inline std::vector<Recorded>& RecordedMessages() {
  static std::vector<Recorded> messages;
  return messages;
}

inline LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  RecordedMessages().push_back({hwnd, message, wParam, lParam});
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Registers the class on first use; if registration fails, the next call tries again, and the name
// is returned either way.
inline LPCWSTR RecordingClass() {
  static bool registered = false;
  if (!registered) {
    WNDCLASSW wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = RecordingProc;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = u"RecordingWndClass";
    registered = RegisterClassW(&wc) != 0;
  }
  return u"RecordingWndClass";
}

// Dispatches everything waiting (WM_PAINT is validated by DefWindowProcW).
inline void PumpAll() {
  MSG msg;
  // Stops after 1000 messages so a message that keeps coming back can't pin the loop.
  for (int i = 0; i < 1000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    // WM_QUIT is dropped rather than ending the loop, so messages behind it still get dispatched.
    if (msg.message == WM_QUIT) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Messages recorded while pumping, without paint and erase traffic.
inline std::vector<Recorded> PumpAndTake() {
  // Cleared first so only messages produced by this pump are returned.
  RecordedMessages().clear();
  PumpAll();
  std::vector<Recorded> out;
  for (const Recorded& r : RecordedMessages())
    if (r.message != WM_PAINT && r.message != WM_ERASEBKGND) out.push_back(r);
  RecordedMessages().clear();
  return out;
}

inline Uint32 SdlIdOf(HWND hwnd) { return SDL_GetWindowID(SdlWindowFromHwnd(hwnd)); }

class WindowTest : public ::testing::Test {
 protected:
  // Windows made here are remembered and destroyed in TearDown.
  HWND Make(DWORD exStyle, DWORD style, int x, int y, int w, int h, HWND parent = nullptr) {
    HWND hwnd = CreateWindowExW(exStyle, RecordingClass(), u"test", style, x, y, w, h, parent,
                                nullptr, nullptr, nullptr);
    if (hwnd) made_.push_back(hwnd);
    return hwnd;
  }
  HWND MakeTopLevel() { return Make(0, WS_POPUP | WS_VISIBLE, 0, 0, 200, 100); }
  void SetUp() override { Settle(); }
  void TearDown() override {
    for (HWND h : made_) DestroyWindow(h);
    Settle();
  }
  // Lets window creation traffic and any quit request pass.
  static void Settle() {
    MSG msg;
    PumpAll();
    // Removes any pending WM_QUIT so a quit left by one test can't reach the next.
    while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    RecordedMessages().clear();
  }
  // Pushes an SDL window event addressed by the SDL window id behind hwnd, so the next message
  // fetch sees it as if SDL had produced it.
  void PushWindowEvent(HWND hwnd, Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SdlIdOf(hwnd);
    e.window.event = what;
    SDL_PushEvent(&e);
  }
  std::vector<HWND> made_;
};
