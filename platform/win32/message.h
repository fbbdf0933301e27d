// The message queue of the (single) user-interface thread.
//
// Posted messages come out first in order, then WM_QUIT, then WM_PAINT for a window with
// an invalid region, then WM_TIMER for a due timer. Before every look into the queue the
// pending sources are drained into it: SDL events, termination signals, system suspend
// notices, destroyed preview parents and the hooks added with AddMessageSourceHook.
#pragma once

#include <functional>

#include "platform/win32/winuser.h"

// hWnd NULL: any message; (HWND)-1: thread messages only; else that window's. The range
// wMsgFilterMin..Max (0..0 = all) applies to every message but WM_QUIT.
BOOL PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
// Waits for a message. 0 for WM_QUIT (whatever the filter), -1 for a filter window that
// does not exist, else nonzero.
BOOL GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
// hWnd NULL posts a thread message (no procedure sees it). FALSE for an unknown window.
// Safe to call from any thread (the message is seen at the next look into the queue).
BOOL PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int nExitCode);
// Key messages carry no characters here: nothing is added to the queue.
BOOL TranslateMessage(const MSG* lpMsg);
LRESULT DispatchMessageW(const MSG* lpMsg);
// Calls the window procedure at once.
LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// WM_SYSCOMMAND SC_CLOSE -> WM_CLOSE -> DestroyWindow (-> WM_DESTROY); WM_SETCURSOR in
// the client area sets the class cursor; WM_PAINT validates; WM_ERASEBKGND returns 1.
LRESULT DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

// A source of messages polled on the queue's thread before every look into the queue
// (the music graph's bus). Returns an id for RemoveMessageSourceHook.
int AddMessageSourceHook(std::function<void()> hook);
void RemoveMessageSourceHook(int id);
