/*
 * Builds a command line from the browser command stored for http and starts it as a new process
 * without waiting for it. Both of the process's handles are closed at once.
 */
#include "host/OpenUrlInBrowser.h"

#include <vector>

#include "platform/win32/process.h"
#include "platform/win32/registry.h"

std::u16string BrowserCommandLine(std::u16string_view command, std::u16string_view address) {
  std::u16string line(command);
  const std::size_t quoted = line.find(u"\"%1\"");
  if (quoted != std::u16string::npos) {
    // Only the characters %1 are replaced, so the quotes stay; the command app.exe "%1" with a.htm
    // gives app.exe "a.htm". Only the first placeholder is replaced.
    line.replace(quoted + 1, 2, address);
    return line;
  }
  line += u' ';
  line += address;
  return line;
}

BOOL OpenUrlInBrowser(LPCWSTR address) {
  if (!address) return FALSE;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, u"http\\shell\\open\\command", 0, KEY_READ, &key) != ERROR_SUCCESS)
    return FALSE;
  WCHAR command[260] = {};
  DWORD type = 0;
  // The read is capped one unit short, so the terminator written after the read always lands
  // inside the array, whether or not the stored value ends in one.
  DWORD size = sizeof(command) - sizeof(WCHAR);  // room for the terminating NUL
  const LSTATUS status =
      RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(command), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return FALSE;
  command[size / sizeof(WCHAR)] = 0;
  const std::u16string line = BrowserCommandLine(command, address);
  // CreateProcessW may write into its command line, so it gets a writable, NUL-terminated copy.
  std::vector<WCHAR> mutableLine(line.begin(), line.end());
  mutableLine.push_back(0);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessW(nullptr, mutableLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                      nullptr, &startup, &process);
  if (started) {
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  return started;
}
