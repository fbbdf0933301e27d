/*
 * Emulates the Win32 monitor and display-settings calls over a display list that is rebuilt on
 * every call. The list comes from the virtual layout of sw::seams::Displays() when that returns
 * one, and from SDL's video displays otherwise. A display's position in the list is its identity:
 * HandleOf and IndexOf turn it into an HMONITOR of index + 1 and back, and DeviceName and
 * IndexFromDeviceName turn it into "\\.\DISPLAY<n>" and back. The Monitor* lookups score displays
 * by overlap through FromRect and fall back, by flag, to the primary or the nearest display.
 */
#include "platform/win32/monitor.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/seams.h"
#include "platform/win32/display_layout.h"
#include "platform/win32/sdl_window.h"
#include "platform/win32/text.h"
#include "platform/win32/window.h"
#include "platform/win32/window_record.h"

namespace {

// One display as this layer reports it; bounds and work use exclusive right and bottom edges, as
// Win32 RECTs do.
struct Display {
  RECT bounds;
  RECT work;
  std::u16string name;
  int bitsPerPixel;
  int refresh;
  bool isVirtual;
};

// Virtual displays get their bounds as work area, 32 bits per pixel and 60 Hz. SDL displays whose
// bounds cannot be read are left out.
std::vector<Display> Displays() {
  std::vector<Display> displays;
  if (auto layout = sw::seams::Displays()) {
    for (size_t i = 0; i < layout->size(); ++i) {
      const DisplayRect& d = (*layout)[i];
      RECT r{d.x, d.y, d.x + d.width, d.y + d.height};
      displays.push_back({r, r, u"Virtual display " + Utf8ToUtf16(std::to_string(i + 1)), 32, 60, true});
    }
    return displays;
  }
  // Without SDL video the list is empty, so every lookup below finds nothing or falls back to
  // null.
  if (!EnsureSdlVideo()) return displays;
  int count = SDL_GetNumVideoDisplays();
  for (int i = 0; i < count; ++i) {
    SDL_Rect b, u;
    if (SDL_GetDisplayBounds(i, &b) != 0) continue;
    // When SDL cannot give the usable area, the whole display counts as work area.
    if (SDL_GetDisplayUsableBounds(i, &u) != 0) u = b;
    SDL_DisplayMode mode{};
    SDL_GetCurrentDisplayMode(i, &mode);
    // Depth is reduced to either 32 or 16, and an unknown refresh rate of 0 is reported as 60.
    int bits = SDL_BITSPERPIXEL(mode.format) > 16 ? 32 : 16;
    const char* name = SDL_GetDisplayName(i);
    displays.push_back({{b.x, b.y, b.x + b.w, b.y + b.h},
                        {u.x, u.y, u.x + u.w, u.y + u.h},
                        Utf8ToUtf16(name ? name : "Display"),
                        bits,
                        mode.refresh_rate > 0 ? mode.refresh_rate : 60,
                        false});
  }
  return displays;
}

bool IsPrimary(const Display& d) { return d.bounds.left == 0 && d.bounds.top == 0; }

int PrimaryIndex(const std::vector<Display>& displays) {
  for (size_t i = 0; i < displays.size(); ++i)
    if (IsPrimary(displays[i])) return static_cast<int>(i);
  // With no display at (0, 0), the first display stands in as primary; the result is -1 only for
  // an empty list.
  return displays.empty() ? -1 : 0;
}

HMONITOR HandleOf(int index) {
  // Offset by one so that display 0 does not become a null HMONITOR; index -1 maps to null.
  return index < 0 ? nullptr : reinterpret_cast<HMONITOR>(static_cast<std::uintptr_t>(index + 1));
}

int IndexOf(HMONITOR monitor, size_t count) {
  auto value = reinterpret_cast<std::uintptr_t>(monitor);
  // Handles outside 1..count, null included, give -1, so an HMONITOR from a larger earlier list is
  // refused.
  if (value < 1 || value > count) return -1;
  return static_cast<int>(value - 1);
}

std::u16string DeviceName(size_t index) {
  return u"\\\\.\\DISPLAY" + Utf8ToUtf16(std::to_string(index + 1));
}

// "\\.\DISPLAYn" (any case) -> n-1; -1 for anything else.
int IndexFromDeviceName(LPCWSTR name, size_t count) {
  std::u16string prefix = u"\\\\.\\display";
  size_t i = 0;
  for (; i < prefix.size(); ++i) {
    char16_t c = name[i];
    // Only A-Z are folded, so "\\.\Display2" matches too. A shorter string stops the loop at its
    // NUL, which never equals a prefix character.
    if (c >= u'A' && c <= u'Z') c += 32;
    if (c != prefix[i]) return -1;
  }
  long n = 0;
  size_t digits = 0;
  for (; name[i] >= u'0' && name[i] <= u'9'; ++i, ++digits) {
    // At most four digits keep n far from overflow. "\\.\DISPLAY2" gives 1, while "\\.\DISPLAY0",
    // a bare "\\.\DISPLAY" or trailing text give -1.
    if (digits >= 4) return -1;
    n = n * 10 + (name[i] - u'0');
  }
  if (!digits || name[i] != 0 || n < 1 || static_cast<size_t>(n) > count) return -1;
  return static_cast<int>(n - 1);
}

void CopyText(WCHAR* dst, size_t capacity, const std::u16string& text) {
  // Truncates to capacity - 1 characters and always terminates, so capacity must be at least 1.
  size_t n = std::min(text.size(), capacity - 1);
  std::copy_n(text.data(), n, dst);
  dst[n] = 0;
}

long long OverlapArea(const RECT& a, const RECT& b) {
  RECT r;
  if (!IntersectRect(&r, &a, &b)) return 0;
  return static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
}

long long DistanceSquared(const RECT& a, const RECT& b) {
  // Gap between the rectangles on each axis, 0 where they overlap. With a = {0, 0, 100, 100} and b
  // starting at x = 150, dx = 150 - 100 + 1 = 51.
  long long dx = std::max<long long>({0, b.left - static_cast<long long>(a.right) + 1,
                                      a.left - static_cast<long long>(b.right) + 1});
  long long dy = std::max<long long>({0, b.top - static_cast<long long>(a.bottom) + 1,
                                      a.top - static_cast<long long>(b.bottom) + 1});
  return dx * dx + dy * dy;
}

HMONITOR Fallback(const std::vector<Display>& displays, const RECT& rect, DWORD flags) {
  // Any flag other than these two defaults, such as MONITOR_DEFAULTTONULL, yields null.
  if (flags == MONITOR_DEFAULTTOPRIMARY) return HandleOf(PrimaryIndex(displays));
  if (flags != MONITOR_DEFAULTTONEAREST || displays.empty()) return nullptr;
  int best = 0;
  long long bestDistance = std::numeric_limits<long long>::max();
  for (size_t i = 0; i < displays.size(); ++i) {
    long long d = DistanceSquared(displays[i].bounds, rect);
    // Strict comparison, so equal distances keep the lower index.
    if (d < bestDistance) {
      bestDistance = d;
      best = static_cast<int>(i);
    }
  }
  return HandleOf(best);
}

HMONITOR FromRect(const std::vector<Display>& displays, const RECT& rect, DWORD flags) {
  int best = -1;
  long long bestArea = 0;
  RECT probe = rect;
  // An empty rectangle has no area to overlap, so a 1x1 probe at its top-left corner stands in,
  // and a zero-size rect acts like MonitorFromPoint.
  if (IsRectEmpty(&probe)) probe = {rect.left, rect.top, rect.left + 1, rect.top + 1};
  for (size_t i = 0; i < displays.size(); ++i) {
    long long area = OverlapArea(displays[i].bounds, probe);
    // Only positive overlap counts; best stays -1 when the rectangle misses every display, and the
    // flags then decide.
    if (area > bestArea) {
      bestArea = area;
      best = static_cast<int>(i);
    }
  }
  return best >= 0 ? HandleOf(best) : Fallback(displays, probe, flags);
}

}  // namespace

BOOL EnumDisplayDevicesW(LPCWSTR device, DWORD index, DISPLAY_DEVICEW* dd, DWORD) {
  // The caller's cb must cover at least the fields before DeviceID. Naming a device to list its
  // monitors is not supported and gives FALSE.
  if (device || !dd || dd->cb < offsetof(DISPLAY_DEVICEW, DeviceID)) return FALSE;
  std::vector<Display> displays = Displays();
  if (index >= displays.size()) return FALSE;
  DWORD cb = dd->cb;
  const Display& d = displays[index];
  CopyText(dd->DeviceName, 32, DeviceName(index));
  CopyText(dd->DeviceString, 128, d.name);
  dd->StateFlags = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | (IsPrimary(d) ? DISPLAY_DEVICE_PRIMARY_DEVICE : 0);
  // DeviceID and DeviceKey are written only when cb covers the full structure, so a smaller caller
  // structure is not written past.
  if (cb >= sizeof(DISPLAY_DEVICEW)) {
    CopyText(dd->DeviceID, 128, d.isVirtual ? u"VIRTUAL" : u"SDL");
    dd->DeviceKey[0] = 0;
  }
  return TRUE;
}

BOOL EnumDisplaySettingsW(LPCWSTR name, DWORD modeNum, DEVMODEW* dm) {
  if (!dm) return FALSE;
  std::vector<Display> displays = Displays();
  // A NULL name means the primary display; a name that does not resolve fails.
  int index = name ? IndexFromDeviceName(name, displays.size()) : PrimaryIndex(displays);
  if (index < 0) return FALSE;
  const Display& d = displays[index];
  int width = d.bounds.right - d.bounds.left, height = d.bounds.bottom - d.bounds.top;
  int bits = d.bitsPerPixel, refresh = d.refresh;
  // Other mode numbers index SDL's mode list for that display; a virtual display has only mode 0,
  // its current size.
  if (modeNum != ENUM_CURRENT_SETTINGS && modeNum != ENUM_REGISTRY_SETTINGS) {
    if (d.isVirtual) {
      if (modeNum != 0) return FALSE;
    } else {
      SDL_DisplayMode mode{};
      if (modeNum >= static_cast<DWORD>(std::max(SDL_GetNumDisplayModes(index), 0)) ||
          SDL_GetDisplayMode(index, static_cast<int>(modeNum), &mode) != 0)
        return FALSE;
      width = mode.w;
      height = mode.h;
      bits = SDL_BITSPERPIXEL(mode.format) > 16 ? 32 : 16;
      refresh = mode.refresh_rate > 0 ? mode.refresh_rate : 60;
    }
  }
  *dm = DEVMODEW{};
  // The structure was zeroed just before, so fields outside dmFields read as 0. The position
  // always comes from the display bounds, whatever the mode.
  CopyText(dm->dmDeviceName, CCHDEVICENAME, DeviceName(index));
  dm->dmSize = sizeof(DEVMODEW);
  dm->dmFields = DM_POSITION | DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
  dm->dmPosition = {d.bounds.left, d.bounds.top};
  dm->dmBitsPerPel = bits;
  dm->dmPelsWidth = width;
  dm->dmPelsHeight = height;
  dm->dmDisplayFrequency = refresh;
  return TRUE;
}

HMONITOR MonitorFromRect(LPCRECT rect, DWORD flags) {
  if (!rect) return nullptr;
  return FromRect(Displays(), *rect, flags);
}

HMONITOR MonitorFromPoint(POINT pt, DWORD flags) {
  RECT r{pt.x, pt.y, pt.x + 1, pt.y + 1};
  return FromRect(Displays(), r, flags);
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
  std::vector<Display> displays = Displays();
  WindowRecord* w = FindWindowRecord(hwnd);
  // An unknown window yields null only for MONITOR_DEFAULTTONULL; every other flag gives the
  // primary display.
  if (!w) return flags == MONITOR_DEFAULTTONULL ? nullptr : HandleOf(PrimaryIndex(displays));
  // For SDL displays SDL's own answer is taken. Virtual layouts have no SDL counterpart, so there
  // the window rectangle is matched by overlap instead.
  if (!displays.empty() && !displays.front().isVirtual) {
    int index = SDL_GetWindowDisplayIndex(w->sdl);
    if (index >= 0 && static_cast<size_t>(index) < displays.size()) return HandleOf(index);
  }
  RECT rect;
  GetWindowRect(hwnd, &rect);
  return FromRect(displays, rect, flags);
}

BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info) {
  // cbSize tells which of the two structures the caller passed; any other size fails.
  if (!info || (info->cbSize != sizeof(MONITORINFO) && info->cbSize != sizeof(MONITORINFOEXW)))
    return FALSE;
  std::vector<Display> displays = Displays();
  int index = IndexOf(monitor, displays.size());
  if (index < 0) return FALSE;
  const Display& d = displays[index];
  info->rcMonitor = d.bounds;
  info->rcWork = d.work;
  info->dwFlags = IsPrimary(d) ? MONITORINFOF_PRIMARY : 0;
  // szDevice is written only when cbSize says the extended structure is present.
  if (info->cbSize == sizeof(MONITORINFOEXW))
    CopyText(static_cast<MONITORINFOEXW*>(info)->szDevice, CCHDEVICENAME, DeviceName(index));
  return TRUE;
}
