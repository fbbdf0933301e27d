/*
 * Implements windows and classes on SDL2 with two process-wide tables: class records found by
 * folded name or atom, and window records owned through unique_ptr and found by handle or SDL id.
 * CreateWindowExW builds a record from its class, either as an SDL window or as an SDL window over
 * a new X11 child of a foreign parent; DestroyWindow tears down owned windows first. Each record
 * carries one invalid rectangle that InvalidateRect grows, ValidateRect and TakeUpdateRegion
 * clear, and UpdateWindow turns into WM_PAINT.
 */
#include "platform/win32/window.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/win32/sdl_window.h"
#include "platform/win32/signals.h"
#include "platform/win32/suspend.h"
#include "platform/win32/text.h"
#include "platform/win32/timer_queue.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/window_record.h"
#include "platform/win32/window_x11.h"
#include "platform/win32/window_icon.h"

namespace {

// A registered class: its folded name, its atom, and a copy of WNDCLASSW with the name and menu
// pointers cleared.
struct ClassRecord {
  std::u16string name;  // folded to lower case for lookup
  ATOM atom;
  WNDCLASSW wc;
};

std::vector<ClassRecord>& Classes() {
  static std::vector<ClassRecord> classes;
  return classes;
}

std::vector<std::unique_ptr<WindowRecord>>& Windows() {
  static std::vector<std::unique_ptr<WindowRecord>> windows;
  return windows;
}

// Folds only ASCII A-Z, so "MyClass" and "MYCLASS" name one class while non-ASCII letters compare
// as written.
std::u16string FoldCase(LPCWSTR text) {
  std::u16string s;
  for (; *text; ++text) s += (*text >= u'A' && *text <= u'Z') ? char16_t(*text + 32) : *text;
  return s;
}

const ClassRecord* FindClass(LPCWSTR name) {
  if (!name) return nullptr;
  for (const ClassRecord& c : Classes()) {
    // An integer-resource name is an atom from RegisterClassW; anything else is compared as text
    // after folding.
    if (IS_INTRESOURCE(name) ? c.atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name))
                             : c.name == FoldCase(name))
      return &c;
  }
  return nullptr;
}

unsigned long AsXid(HWND hwnd) { return static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(hwnd)); }

RECT ClientRectOf(const WindowRecord& w) {
  int width = 0, height = 0;
  SDL_GetWindowSize(w.sdl, &width, &height);
  return {0, 0, width, height};
}

std::function<SDL_Surface*(WORD)>& IconSource() {
  // The program's own ICON resources unless the program sets another source.
  static std::function<SDL_Surface*(WORD)> source = IconSurfaceFromResources;
  return source;
}

// SDL_SetWindowIcon keeps its own copy, so the surface from the source is freed right after.
void ApplyClassIcon(SDL_Window* window, HICON icon) {
  if (!icon || !IconSource()) return;
  SDL_Surface* surface = IconSource()(static_cast<WORD>(reinterpret_cast<ULONG_PTR>(icon)));
  if (!surface) return;
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

// Runs once, on the first successful CreateWindowExW, so a program that never makes a window
// installs none of these handlers.
void StartProcessServices() {
  static bool started = false;
  if (started) return;
  started = true;
  InstallTerminationSignalHandlers();
  InstallXConnectionLossHandler();
  StartSuspendWatch();
}

}  // namespace

// Also finds records still being destroyed, which DestroyWindow needs for its own record; IsWindow
// adds the destroying check.
WindowRecord* FindWindowRecord(HWND hwnd) {
  if (!hwnd) return nullptr;
  for (auto& w : Windows())
    if (w->hwnd == hwnd) return w.get();
  return nullptr;
}

WindowRecord* FindWindowBySdlId(Uint32 id) {
  for (auto& w : Windows())
    if (w->sdlId == id && !w->destroying) return w.get();
  return nullptr;
}

std::vector<HWND> AllWindowHandles() {
  std::vector<HWND> handles;
  for (auto& w : Windows()) handles.push_back(w->hwnd);
  return handles;
}

std::vector<HWND> MainWindowHandles() {
  std::vector<HWND> handles;
  for (auto& w : Windows())
    if (!(w->style & WS_CHILD) && !w->owner && !w->destroying) handles.push_back(w->hwnd);
  return handles;
}

// Rejects a missing procedure or name, an atom or empty name, and a name already registered in any
// letter case.
ATOM RegisterClassW(const WNDCLASSW* wc) {
  if (!wc || !wc->lpfnWndProc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) ||
      !*wc->lpszClassName || FindClass(wc->lpszClassName))
    return 0;
  static ATOM nextAtom = 0xC000;
  ClassRecord c{FoldCase(wc->lpszClassName), nextAtom++, *wc};
  c.wc.lpszClassName = nullptr;  // the caller's text need not outlive the call
  c.wc.lpszMenuName = nullptr;
  Classes().push_back(c);
  return c.atom;
}

BOOL UnregisterClassW(LPCWSTR name, HINSTANCE) {
  const ClassRecord* c = FindClass(name);
  if (!c) return FALSE;
  // A window counts as using the class when it has the class's procedure, so any class sharing
  // that procedure also blocks this one.
  for (auto& w : Windows())
    if (w->proc == c->wc.lpfnWndProc && !w->destroying) return FALSE;  // still in use
  Classes().erase(Classes().begin() + (c - Classes().data()));
  return TRUE;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU, HINSTANCE, LPVOID) {
  const ClassRecord* cls = FindClass(className);
  if (!cls) return nullptr;
  if (!EnsureSdlVideo()) return nullptr;
  std::string title = windowName ? Utf16ToUtf8(windowName) : std::string();
  // CW_USEDEFAULT gives 640 by 480, and every size is at least 1: a width of 0 becomes 1.
  width = std::max(width == CW_USEDEFAULT ? 640 : width, 1);
  height = std::max(height == CW_USEDEFAULT ? 480 : height, 1);

  auto record = std::make_unique<WindowRecord>();
  record->proc = cls->wc.lpfnWndProc;
  record->classStyle = cls->wc.style;
  record->cursor = cls->wc.hCursor;
  record->style = style;
  record->exStyle = exStyle;

  if (style & WS_CHILD) {
    // Children of our own windows are not needed; a child names a foreign X11 parent.
    if (!parent || FindWindowRecord(parent)) return nullptr;
    ForeignChild child;
    if (!CreateForeignChild(AsXid(parent), x == CW_USEDEFAULT ? 0 : x,
                            y == CW_USEDEFAULT ? 0 : y, width, height, style & WS_VISIBLE,
                            &child))
      return nullptr;
    record->sdl = child.window;
    record->foreignParent = AsXid(parent);
    record->foreignChild = child.xid;
  } else {
    // Top-level windows start hidden and are shown only after the record is in the table, and only
    // with WS_VISIBLE.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if ((style & WS_CAPTION) != WS_CAPTION) flags |= SDL_WINDOW_BORDERLESS;
    if (style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
    if (exStyle & WS_EX_TOPMOST) flags |= SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR;
    int px = x == CW_USEDEFAULT ? int(SDL_WINDOWPOS_UNDEFINED) : x;
    int py = y == CW_USEDEFAULT ? int(SDL_WINDOWPOS_UNDEFINED) : y;
    record->sdl = SDL_CreateWindow(title.c_str(), px, py, width, height, flags);
    if (!record->sdl) return nullptr;
    // Only a parent of ours becomes the owner; any other parent of a top-level window is ignored.
    record->owner = FindWindowRecord(parent) ? parent : nullptr;
  }
  // The child branch makes its SDL window without a title, so the title is set here for both
  // kinds.
  if (!title.empty()) SDL_SetWindowTitle(record->sdl, title.c_str());
  if (!(style & WS_CHILD)) ApplyClassIcon(record->sdl, cls->wc.hIcon);
  record->sdlId = SDL_GetWindowID(record->sdl);
  record->hwnd = HwndFromSdlWindow(record->sdl);
  // The whole client area starts invalid and marked for erasing, so the first paint covers
  // everything.
  record->invalid = ClientRectOf(*record);
  record->hasInvalid = !IsRectEmpty(&record->invalid);
  record->erase = true;
  WindowRecord* w = record.get();
  Windows().push_back(std::move(record));
  if ((style & WS_VISIBLE) && !(style & WS_CHILD)) SDL_ShowWindow(w->sdl);
  StartProcessServices();
  return w->hwnd;
}

BOOL DestroyWindow(HWND hwnd) {
  WindowRecord* w = FindWindowRecord(hwnd);
  if (!w || w->destroying) return FALSE;
  // Set first so nested DestroyWindow calls for this handle return FALSE and FindWindowBySdlId no
  // longer reports it.
  w->destroying = true;
  // Owned windows go first, then the window itself.
  for (HWND other : AllWindowHandles()) {
    WindowRecord* o = FindWindowRecord(other);
    if (o && o->owner == hwnd) DestroyWindow(other);
  }
  if (w->proc) w->proc(hwnd, WM_DESTROY, 0, 0);
  w = FindWindowRecord(hwnd);  // the table may have changed inside the procedure
  // Once WM_DESTROY has run, the handle's timers, queued messages and focus are dropped, then the
  // SDL window and any X11 child are destroyed and the record is erased.
  KillTimersOf(hwnd);
  PurgeMessagesOf(hwnd);
  ForgetFocusOf(hwnd);
  ForgetSdlWindow(w->sdl);
  SDL_DestroyWindow(w->sdl);
  if (w->foreignChild) DestroyForeignChild(w->foreignChild);
  auto& windows = Windows();
  windows.erase(std::find_if(windows.begin(), windows.end(),
                             [&](auto& r) { return r.get() == w; }));
  return TRUE;
}

BOOL IsWindow(HWND hwnd) {
  WindowRecord* w = FindWindowRecord(hwnd);
  return w && !w->destroying;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  if (!rect) return FALSE;
  // Our windows answer from SDL; any other handle is tried as a foreign X11 window id.
  if (WindowRecord* w = FindWindowRecord(hwnd)) {
    *rect = ClientRectOf(*w);
    return TRUE;
  }
  int width = 0, height = 0;
  if (!ForeignWindowSize(AsXid(hwnd), &width, &height)) return FALSE;
  *rect = {0, 0, width, height};
  return TRUE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  WindowRecord* w = FindWindowRecord(hwnd);
  if (!w || !rect) return FALSE;
  int x = 0, y = 0, width = 0, height = 0;
  SDL_GetWindowPosition(w->sdl, &x, &y);
  SDL_GetWindowSize(w->sdl, &width, &height);
  *rect = {x, y, x + width, y + height};
  return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD, BOOL) { return rect ? TRUE : FALSE; }

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  WindowRecord* w = FindWindowRecord(hwnd);
  if (!w) return FALSE;
  if (!(flags & SWP_NOMOVE)) SDL_SetWindowPosition(w->sdl, x, y);
  if (!(flags & SWP_NOSIZE)) SDL_SetWindowSize(w->sdl, std::max(cx, 1), std::max(cy, 1));
  // Only HWND_TOPMOST, HWND_NOTOPMOST and HWND_TOP act; any other insertAfter changes nothing.
  if (!(flags & SWP_NOZORDER)) {
    if (insertAfter == HWND_TOPMOST) SDL_SetWindowAlwaysOnTop(w->sdl, SDL_TRUE);
    if (insertAfter == HWND_NOTOPMOST) SDL_SetWindowAlwaysOnTop(w->sdl, SDL_FALSE);
    if (insertAfter == HWND_TOP && !(flags & SWP_NOACTIVATE)) SDL_RaiseWindow(w->sdl);
  }
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, SW_SHOWNA);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  // A resize of a class with CS_HREDRAW or CS_VREDRAW invalidates the whole client area with
  // erase.
  if (!(flags & SWP_NOSIZE) && (w->classStyle & (CS_HREDRAW | CS_VREDRAW)))
    InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

// Returns whether the window was visible before. SW_HIDE hides and returns at once; every other
// command, known or not, ends with the window shown and WS_VISIBLE set.
BOOL ShowWindow(HWND hwnd, int command) {
  WindowRecord* w = FindWindowRecord(hwnd);
  if (!w) return FALSE;
  BOOL wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
  switch (command) {
    case SW_HIDE:
      SDL_HideWindow(w->sdl);
      w->style &= ~WS_VISIBLE;
      return wasVisible;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
      SDL_MinimizeWindow(w->sdl);
      break;
    case SW_SHOWMAXIMIZED:
      SDL_MaximizeWindow(w->sdl);
      break;
    case SW_RESTORE:
      SDL_RestoreWindow(w->sdl);
      break;
    default:
      break;
  }
  SDL_ShowWindow(w->sdl);
  w->style |= WS_VISIBLE;
  return wasVisible;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
  WindowRecord* w = FindWindowRecord(hwnd);
  if (!w || !point) return FALSE;
  int x = 0, y = 0;
  // The window position is the client origin: screen point (700, 500) in a window at (100, 50)
  // becomes (600, 450).
  SDL_GetWindowPosition(w->sdl, &x, &y);
  point->x -= x;
  point->y -= y;
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
  WindowRecord* w = FindWindowRecord(hwnd);
  if (!w || !point) return FALSE;
  int x = 0, y = 0;
  SDL_GetWindowPosition(w->sdl, &x, &y);
  point->x += x;
  point->y += y;
  return TRUE;
}

BOOL SetRect(LPRECT rc, int left, int top, int right, int bottom) {
  if (!rc) return FALSE;
  *rc = {left, top, right, bottom};
  return TRUE;
}

BOOL IsRectEmpty(const RECT* rc) {
  return !rc || rc->right <= rc->left || rc->bottom <= rc->top;
}

// Empty inputs are ignored: the union of (0,0,0,0) and (10,10,20,20) is (10,10,20,20); two empty
// inputs give an empty result and FALSE.
BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  if (IsRectEmpty(a) && IsRectEmpty(b)) {
    *dst = {};
    return FALSE;
  }
  if (IsRectEmpty(a)) {
    *dst = *b;
  } else if (IsRectEmpty(b)) {
    *dst = *a;
  } else {
    *dst = {std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
            std::max(a->bottom, b->bottom)};
  }
  return TRUE;
}

BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  // The overlap of (0,0,10,10) and (5,5,20,20) is (5,5,10,10); no overlap leaves dst empty and
  // returns FALSE.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) {
    *dst = {};
    return FALSE;
  }
  *dst = r;
  return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  if (!hwnd) {
    for (HWND h : AllWindowHandles()) InvalidateRect(h, rect, erase);
    return TRUE;
  }
  WindowRecord* w = FindWindowRecord(hwnd);
  if (!w) return FALSE;
  RECT client = ClientRectOf(*w);
  RECT area;
  // The area is clipped to the client rectangle: (600,400,700,500) on a 640 by 480 client becomes
  // (600,400,640,480); with nothing left inside, nothing changes and the result is still TRUE.
  if (!IntersectRect(&area, rect ? rect : &client, &client)) return TRUE;
  // With no earlier invalid area, the union is of area with itself, so the stored rectangle is
  // area.
  UnionRect(&w->invalid, w->hasInvalid ? &w->invalid : &area, &area);
  w->hasInvalid = true;
  if (erase) w->erase = true;
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  WindowRecord* w = FindWindowRecord(hwnd);
  if (!w) return FALSE;
  // One rectangle stands for the region: validating a part that covers it (or
  // everything) empties it; a smaller part leaves it as it is.
  const RECT& r = w->invalid;
  // With invalid (10,10,50,50), validating (0,0,100,100) clears it, while (20,20,30,30) leaves all
  // of it.
  if (!rect || (rect->left <= r.left && rect->top <= r.top && rect->right >= r.right &&
                rect->bottom >= r.bottom)) {
    w->hasInvalid = false;
    w->invalid = {};
    w->erase = false;
  }
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL) {
  WindowRecord* w = FindWindowRecord(hwnd);
  if (!w) return FALSE;
  if (rect) *rect = w->hasInvalid ? w->invalid : RECT{};
  return w->hasInvalid ? TRUE : FALSE;
}

BOOL TakeUpdateRegion(HWND hwnd, RECT* rect, bool* erase) {
  WindowRecord* w = FindWindowRecord(hwnd);
  if (rect) *rect = {};
  if (erase) *erase = false;
  if (!w) return FALSE;
  if (rect && w->hasInvalid) *rect = w->invalid;
  if (erase) *erase = w->erase;
  w->hasInvalid = false;
  w->invalid = {};
  w->erase = false;
  return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
  WindowRecord* w = FindWindowRecord(hwnd);
  if (!w) return FALSE;
  if (w->hasInvalid) SendMessageW(hwnd, WM_PAINT, 0, 0);
  return TRUE;
}

HCURSOR LoadCursorW(HINSTANCE, LPCWSTR name) {
  // A cursor handle is just the resource number carried in the pointer; named cursors give null.
  if (!IS_INTRESOURCE(name)) return nullptr;
  return reinterpret_cast<HCURSOR>(reinterpret_cast<ULONG_PTR>(name));
}

HICON LoadIconW(HINSTANCE, LPCWSTR name) {
  if (!name || !IS_INTRESOURCE(name)) return nullptr;
  return reinterpret_cast<HICON>(reinterpret_cast<ULONG_PTR>(name));
}

void SetWindowIconSource(std::function<SDL_Surface*(WORD iconId)> source) {
  IconSource() = std::move(source);
}
