/*
 * Turns SDL events into posted window messages and keeps the focus and pointer state that goes
 * with them. TranslateSdlEvent finds the HWND of our window with the event's SDL id and posts key,
 * mouse or window messages to it; events of other windows are dropped. Focus events only update
 * one shared FocusState, and FinishEventBatch decides from that state whether the application was
 * deactivated; ForgetFocusOf removes a closing window from it. SetCursor and ShowCursor share one
 * cursor handle and a display count, which are applied to SDL once video is initialised.
 */
#include "platform/win32/input.h"

#include <chrono>
#include <optional>

#include "platform/win32/input_events.h"
#include "platform/win32/message.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/window.h"
#include "platform/win32/window_record.h"

namespace {

// The X11 video driver reports focus changes with a delay of its own, so focus moving
// from one of our windows to another may arrive as a loss and, a little later, a gain.
// A loss counts only when no window of ours regains the focus within this time.
constexpr std::chrono::milliseconds kDeactivationGrace{250};

// A focus loss clears focused right away but leaves active true; only FinishEventBatch, after the
// grace time, turns active off. lostSince marks when that wait began.
struct FocusState {
  HWND focused = nullptr;      // our window with the keyboard focus
  HWND lastFocused = nullptr;  // the one that had it last
  bool active = false;         // the focus is in one of our windows
  std::optional<std::chrono::steady_clock::time_point> lostSince;
};

// A function-local static, built on first use.
FocusState& Focus() {
  static FocusState f;
  return f;
}

// Starts as the arrow with a count of 0, so the pointer shows before any call.
HCURSOR g_cursor = LoadCursorW(nullptr, IDC_ARROW);
int g_showCount = 0;

// Before SDL video is initialised only the variables change, and the next call applies them. The
// pointer shows only with a cursor set and a count >= 0: two ShowCursor(FALSE) calls from 0 reach
// -2, and two TRUE calls are then needed to show it again.
void ApplyCursorVisibility() {
  if (SDL_WasInit(SDL_INIT_VIDEO))
    SDL_ShowCursor(g_cursor && g_showCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
}

struct KeyPair {
  SDL_Keycode key;
  WPARAM vk;
};

// Several SDL keys share one virtual key: both Shifts map to VK_SHIFT, the three Return keys to
// VK_RETURN, and SDLK_MODE to VK_MENU.
constexpr KeyPair kKeys[] = {
    {SDLK_BACKSPACE, VK_BACK},   {SDLK_TAB, VK_TAB},          {SDLK_CLEAR, VK_CLEAR},
    {SDLK_RETURN, VK_RETURN},    {SDLK_RETURN2, VK_RETURN},   {SDLK_KP_ENTER, VK_RETURN},
    {SDLK_LSHIFT, VK_SHIFT},     {SDLK_RSHIFT, VK_SHIFT},     {SDLK_LCTRL, VK_CONTROL},
    {SDLK_RCTRL, VK_CONTROL},    {SDLK_LALT, VK_MENU},        {SDLK_RALT, VK_MENU},        {SDLK_MODE, VK_MENU},
    {SDLK_PAUSE, VK_PAUSE},      {SDLK_CAPSLOCK, VK_CAPITAL}, {SDLK_ESCAPE, VK_ESCAPE},
    {SDLK_SPACE, VK_SPACE},      {SDLK_PAGEUP, VK_PRIOR},     {SDLK_PAGEDOWN, VK_NEXT},
    {SDLK_END, VK_END},          {SDLK_HOME, VK_HOME},        {SDLK_LEFT, VK_LEFT},
    {SDLK_UP, VK_UP},            {SDLK_RIGHT, VK_RIGHT},      {SDLK_DOWN, VK_DOWN},
    {SDLK_PRINTSCREEN, VK_SNAPSHOT}, {SDLK_INSERT, VK_INSERT}, {SDLK_DELETE, VK_DELETE},
    {SDLK_LGUI, VK_LWIN},        {SDLK_RGUI, VK_RWIN},        {SDLK_APPLICATION, VK_APPS},
    {SDLK_KP_MULTIPLY, VK_MULTIPLY}, {SDLK_KP_PLUS, VK_ADD},  {SDLK_KP_MINUS, VK_SUBTRACT},
    {SDLK_KP_PERIOD, VK_DECIMAL}, {SDLK_KP_DIVIDE, VK_DIVIDE}, {SDLK_NUMLOCKCLEAR, VK_NUMLOCK},
    {SDLK_SCROLLLOCK, VK_SCROLL}, {SDLK_SEMICOLON, VK_OEM_1}, {SDLK_EQUALS, VK_OEM_PLUS},
    {SDLK_COMMA, VK_OEM_COMMA},  {SDLK_MINUS, VK_OEM_MINUS},  {SDLK_PERIOD, VK_OEM_PERIOD},
    {SDLK_SLASH, VK_OEM_2},      {SDLK_BACKQUOTE, VK_OEM_3},  {SDLK_LEFTBRACKET, VK_OEM_4},
    {SDLK_BACKSLASH, VK_OEM_5},  {SDLK_RIGHTBRACKET, VK_OEM_6}, {SDLK_QUOTE, VK_OEM_7},
};

// Keys by position, for layouts whose symbols SDL reports as characters of their own.
struct ScanPair {
  SDL_Scancode code;
  WPARAM vk;
};

// Consulted only when the keycode matched nothing in kKeys.
constexpr ScanPair kScans[] = {
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1}, {SDL_SCANCODE_EQUALS, VK_OEM_PLUS},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA}, {SDL_SCANCODE_MINUS, VK_OEM_MINUS},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD}, {SDL_SCANCODE_SLASH, VK_OEM_2},
    {SDL_SCANCODE_GRAVE, VK_OEM_3},     {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5}, {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7}, {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102},
};

// Null for SDL windows that belong to no window record of ours.
HWND TargetOf(Uint32 windowId) {
  if (WindowRecord* w = FindWindowBySdlId(windowId)) return w->hwnd;
  return nullptr;
}

// The buttons come from the event mask, while Shift and Ctrl come from SDL's modifier state at the
// moment of translation.
WPARAM MouseKeyState(Uint32 buttons) {
  WPARAM state = 0;
  if (buttons & SDL_BUTTON_LMASK) state |= MK_LBUTTON;
  if (buttons & SDL_BUTTON_RMASK) state |= MK_RBUTTON;
  if (buttons & SDL_BUTTON_MMASK) state |= MK_MBUTTON;
  SDL_Keymod mod = SDL_GetModState();
  if (mod & KMOD_SHIFT) state |= MK_SHIFT;
  if (mod & KMOD_CTRL) state |= MK_CONTROL;
  return state;
}

// Client coordinates as two signed 16-bit halves.
LPARAM PointParam(Sint32 x, Sint32 y) {
  return MAKELPARAM(static_cast<SHORT>(x), static_cast<SHORT>(y));
}

void PostMouse(HWND hwnd, UINT message, WPARAM state, Sint32 x, Sint32 y) {
  // Every mouse message is preceded by WM_SETCURSOR, with HTCLIENT in the low word and the mouse
  // message in the high word.
  PostMessageW(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(HTCLIENT, message));
  PostMessageW(hwnd, message, state, PointParam(x, y));
}

void TranslateWindowEvent(const SDL_WindowEvent& e) {
  HWND hwnd = TargetOf(e.windowID);
  if (!hwnd) return;
  FocusState& f = Focus();
  switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE:
      // The close button becomes SC_CLOSE, so the window's own message handling decides whether it
      // closes.
      PostMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
      InvalidateRect(hwnd, nullptr, TRUE);
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      // A resize is repainted only for classes that ask for it with CS_HREDRAW or CS_VREDRAW.
      if (FindWindowRecord(hwnd)->classStyle & (CS_HREDRAW | CS_VREDRAW))
        InvalidateRect(hwnd, nullptr, TRUE);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      // A gain inside the grace time cancels a pending loss, because FinishEventBatch then finds
      // focused set.
      f.focused = f.lastFocused = hwnd;
      f.active = true;
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // Only the window that holds the focus loses it, so a loss for A arriving after B's gain
      // leaves B focused.
      if (f.focused == hwnd) f.focused = nullptr;
      break;
    default:
      break;
  }
}

}  // namespace

WPARAM VirtualKeyFromSdl(SDL_Keycode key, SDL_Scancode scancode) {
  // Letters and digits map to their upper-case ASCII codes, so SDLK_q gives 'Q'.
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
  if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F1 + (key - SDLK_F1);
  // F13 continues after F12 as VK_F1 + 12.
  if (key >= SDLK_F13 && key <= SDLK_F24) return VK_F1 + 12 + (key - SDLK_F13);
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return VK_NUMPAD0 + 1 + (key - SDLK_KP_1);
  // Keypad 0 is checked on its own because it lies outside the KP_1..KP_9 range tested above.
  if (key == SDLK_KP_0) return VK_NUMPAD0;
  for (const KeyPair& k : kKeys)
    if (k.key == key) return k.vk;
  for (const ScanPair& s : kScans)
    if (s.code == scancode) return s.vk;
  // As a last resort, letter keys are taken by their position for layouts whose keycodes are not
  // a..z.
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
    return 'A' + (scancode - SDL_SCANCODE_A);
  return VK_NONE_MAPPED;
}

UINT KeyMessageFor(SDL_Keycode key, Uint16 modifiers, bool pressed) {
  // Alt also counts when the key itself is an Alt key, so pressing Alt alone gives a system key.
  // Alt+F4 gives WM_SYSKEYDOWN, Ctrl+Alt+X gives WM_KEYDOWN, and F10 is always a system key.
  bool altGr = key == SDLK_MODE || (modifiers & KMOD_MODE);
  bool alt = (modifiers & KMOD_ALT) || key == SDLK_LALT || key == SDLK_RALT;
  bool ctrl = modifiers & KMOD_CTRL;
  bool system = key == SDLK_F10 || (alt && !ctrl && !altGr);
  if (pressed) return system ? WM_SYSKEYDOWN : WM_KEYDOWN;
  return system ? WM_SYSKEYUP : WM_KEYUP;
}

void TranslateSdlEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      HWND hwnd = TargetOf(event.key.windowID);
      // Key events without a window of ours go to the window that holds the focus.
      if (!hwnd) hwnd = Focus().focused;
      if (!hwnd) return;
      const SDL_Keysym& k = event.key.keysym;
      PostMessageW(hwnd, KeyMessageFor(k.sym, k.mod, event.type == SDL_KEYDOWN),
                   VirtualKeyFromSdl(k.sym, k.scancode), 1);
      break;
    }
    case SDL_MOUSEMOTION: {
      HWND hwnd = TargetOf(event.motion.windowID);
      if (hwnd) PostMouse(hwnd, WM_MOUSEMOVE, MouseKeyState(event.motion.state), event.motion.x, event.motion.y);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      HWND hwnd = TargetOf(event.button.windowID);
      if (!hwnd) return;
      bool down = event.type == SDL_MOUSEBUTTONDOWN;
      UINT message;
      WPARAM own;
      switch (event.button.button) {
        case SDL_BUTTON_LEFT: message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; own = MK_LBUTTON; break;
        case SDL_BUTTON_RIGHT: message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; own = MK_RBUTTON; break;
        case SDL_BUTTON_MIDDLE: message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; own = MK_MBUTTON; break;
        // Other buttons, such as X1 and X2, post nothing.
        default: return;
      }
      WPARAM state = MouseKeyState(SDL_GetMouseState(nullptr, nullptr));
      // SDL's button state may not yet show this change, so a press adds its own button and a
      // release removes it.
      state = down ? (state | own) : (state & ~own);
      PostMouse(hwnd, message, state, event.button.x, event.button.y);
      break;
    }
    case SDL_WINDOWEVENT:
      TranslateWindowEvent(event.window);
      break;
    default:
      break;
  }
}

void FinishEventBatch() {
  FocusState& f = Focus();
  // With the focus in one of our windows, or already deactivated, any pending wait is dropped.
  if (f.focused || !f.active) {
    f.lostSince.reset();
    return;
  }
  auto now = std::chrono::steady_clock::now();
  if (!f.lostSince) f.lostSince = now;
  // The first batch after a loss starts the wait; WM_ACTIVATEAPP(FALSE) is posted only once 250 ms
  // have passed, and active turns false so it is not posted again.
  if (now - *f.lostSince < kDeactivationGrace) return;
  f.lostSince.reset();
  f.active = false;
  HWND target = IsWindow(f.lastFocused) ? f.lastFocused : nullptr;
  if (!target) {
    auto mains = MainWindowHandles();
    // Without a live last window or any main window nothing is posted, although active has already
    // been set false.
    if (mains.empty()) return;
    target = mains.front();
  }
  PostMessageW(target, WM_ACTIVATEAPP, FALSE, 0);
}

void ForgetFocusOf(HWND hwnd) {
  FocusState& f = Focus();
  if (f.focused == hwnd) f.focused = nullptr;
  if (f.lastFocused == hwnd) f.lastFocused = nullptr;
  // Turning active off here means a destroyed focused window never triggers WM_ACTIVATEAPP.
  if (!f.focused) f.active = false;  // a window going away is no deactivation
}

// Only null versus non-null matters to the display; the handle is kept so it can be returned by
// the next call.
HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR previous = g_cursor;
  g_cursor = cursor;
  ApplyCursorVisibility();
  return previous;
}

int ShowCursor(BOOL show) {
  g_showCount += show ? 1 : -1;
  ApplyCursorVisibility();
  return g_showCount;
}

BOOL SystemParametersInfoW(UINT action, UINT, PVOID param, UINT) {
  if (action != SPI_SETSCREENSAVERRUNNING) return FALSE;
  // Any other parameters are ignored.
  if (param) *static_cast<BOOL*>(param) = FALSE;
  return TRUE;
}
