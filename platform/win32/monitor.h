// Monitors and display devices over SDL's displays, or over the virtual layout of
// SCENEWEAVER_DISPLAYS. Display i is "\\.\DISPLAY<i+1>", HMONITOR i+1 and Direct3D
// adapter i. The primary display is the one at (0, 0).
#pragma once

#include "platform/win32/winuser.h"

// lpDevice NULL lists the displays; naming a display (its monitors) finds nothing.
BOOL EnumDisplayDevicesW(LPCWSTR lpDevice, DWORD iDevNum, DISPLAY_DEVICEW* lpDisplayDevice,
                         DWORD dwFlags);
// ENUM_CURRENT_SETTINGS / ENUM_REGISTRY_SETTINGS: the display's bounds and depth; mode
// numbers from 0 list its modes. lpszDeviceName NULL is the primary display.
BOOL EnumDisplaySettingsW(LPCWSTR lpszDeviceName, DWORD iModeNum, DEVMODEW* lpDevMode);
// The monitor with the largest overlap; ties go to the lower index.
HMONITOR MonitorFromRect(LPCRECT lprc, DWORD dwFlags);
HMONITOR MonitorFromPoint(POINT pt, DWORD dwFlags);
HMONITOR MonitorFromWindow(HWND hwnd, DWORD dwFlags);
// Accepts MONITORINFO and MONITORINFOEXW (by cbSize).
BOOL GetMonitorInfoW(HMONITOR hMonitor, LPMONITORINFO lpmi);
