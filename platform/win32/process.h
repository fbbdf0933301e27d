// The process: its command line, the calling thread's priority, and starting other
// programs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/wintypes.h"

struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// Records the program's arguments (call it first thing in main()). The command line is
// their Windows-style joining (see JoinCommandLine). Without a call, the arguments are
// read from /proc/self/cmdline on first use.
void SetCommandLineArgs(int argc, const char* const* argv);
// The process's command line; the text stays valid until the next SetCommandLineArgs.
LPWSTR GetCommandLineW();

// Joins arguments so that SplitCommandLine gives them back: an argument that is empty
// or holds a blank, tab or double quote is quoted, with backslashes doubled before
// quotes.
std::u16string JoinCommandLine(const std::vector<std::u16string>& args);
// Splits a command line by the Windows rules: blanks and tabs separate outside quotes;
// 2n backslashes before a quote give n backslashes and the quote toggles quoting,
// 2n+1 give n backslashes and a literal quote; "" inside quotes is a literal quote.
// The first argument (the program) ends at the next quote when quoted, with no escapes.
std::vector<std::u16string> SplitCommandLine(std::u16string_view commandLine);

// Threads: the priorities map to nice values of the calling thread (IDLE -> 19).
inline constexpr int THREAD_PRIORITY_IDLE = -15;
inline constexpr int THREAD_PRIORITY_LOWEST = -2;
inline constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
inline constexpr int THREAD_PRIORITY_NORMAL = 0;
inline constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
inline constexpr int THREAD_PRIORITY_HIGHEST = 2;
inline constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;

// The pseudo handle of the calling thread; SetThreadPriority accepts only it.
HANDLE GetCurrentThread();
BOOL SetThreadPriority(HANDLE hThread, int nPriority);

struct STARTUPINFOW {
  DWORD cb;
  LPWSTR lpReserved;
  LPWSTR lpDesktop;
  LPWSTR lpTitle;
  DWORD dwX, dwY, dwXSize, dwYSize, dwXCountChars, dwYCountChars, dwFillAttribute, dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput, hStdOutput, hStdError;
};
using LPSTARTUPINFOW = STARTUPINFOW*;

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

// Starts a program without a shell. The program is lpApplicationName when given, else
// the first argument of lpCommandLine (searched in PATH); the arguments are split by
// the Windows rules (SplitCommandLine). Environment and directory are this process's
// unless given (lpEnvironment must be null). The child is reaped in the background, so
// the handles in lpProcessInformation are null (closing them is harmless) and only
// dwProcessId is set. Returns FALSE when nothing could be started.
BOOL CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine, LPSECURITY_ATTRIBUTES lpProcessAttributes,
                    LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles, DWORD dwCreationFlags,
                    LPVOID lpEnvironment, LPCWSTR lpCurrentDirectory, LPSTARTUPINFOW lpStartupInfo,
                    LPPROCESS_INFORMATION lpProcessInformation);

// Handles of this layer that need no closing; TRUE for null too.
BOOL CloseHandle(HANDLE hObject);
