/*
 * Gives Win32-style process calls a POSIX body. The command line is kept as one UTF-16 string in
 * mutex-guarded globals, set by SetCommandLineArgs or built lazily from /proc/self/cmdline.
 * JoinCommandLine and SplitCommandLine convert between argument lists and that string by the
 * Windows quoting rules. CreateProcessW splits a command line, converts it to UTF-8, starts it
 * with posix_spawn or posix_spawnp and hands the child to a detached reaper thread.
 */
#include "platform/win32/process.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "platform/win32/text.h"

extern char** environ;

namespace {

// Guards g_commandLine and g_commandLineSet, which both SetCommandLineArgs and the lazy fill in
// GetCommandLineW write.
std::mutex g_commandLineMutex;
std::u16string g_commandLine;
bool g_commandLineSet = false;

// Reads the arguments the kernel started us with.
std::vector<std::u16string> ArgsFromProc() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  // The file holds NUL-terminated arguments; an unreadable file gives an empty string and so no
  // arguments.
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::u16string> args;
  std::size_t start = 0;
  while (start < all.size()) {
    std::size_t end = all.find('\0', start);
    // Consecutive NULs yield empty arguments. The final terminator ends the loop because start
    // then passes the size.
    if (end == std::string::npos) end = all.size();
    args.push_back(Utf8ToUtf16(std::string_view(all).substr(start, end - start)));
    start = end + 1;
  }
  return args;
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// The pseudo handle of the current thread, as on Win32.
HANDLE const kCurrentThread = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));

int NiceFor(int priority) {
  // Values at or below IDLE, or at or above TIME_CRITICAL, clamp to the nice extremes. Other
  // unnamed values map to 10 below zero and -10 above it, so -3 gives 10.
  if (priority <= THREAD_PRIORITY_IDLE) return 19;
  if (priority >= THREAD_PRIORITY_TIME_CRITICAL) return -20;
  switch (priority) {
    case THREAD_PRIORITY_LOWEST: return 10;
    case THREAD_PRIORITY_BELOW_NORMAL: return 5;
    case THREAD_PRIORITY_NORMAL: return 0;
    case THREAD_PRIORITY_ABOVE_NORMAL: return -5;
    case THREAD_PRIORITY_HIGHEST: return -10;
    default: return priority < 0 ? 10 : -10;
  }
}

}  // namespace

void SetCommandLineArgs(int argc, const char* const* argv) {
  std::vector<std::u16string> args;
  // Stops at the first null argv entry, even when argc says there are more.
  for (int i = 0; i < argc && argv && argv[i]; ++i) args.push_back(Utf8ToUtf16(argv[i]));
  std::lock_guard lock(g_commandLineMutex);
  g_commandLine = JoinCommandLine(args);
  g_commandLineSet = true;
}

LPWSTR GetCommandLineW() {
  std::lock_guard lock(g_commandLineMutex);
  // The first use without SetCommandLineArgs fills the line once; later calls return the same
  // buffer.
  if (!g_commandLineSet) {
    g_commandLine = JoinCommandLine(ArgsFromProc());
    g_commandLineSet = true;
  }
  // The pointer refers into g_commandLine, so a later SetCommandLineArgs replaces the text under
  // it.
  return g_commandLine.data();
}

std::u16string JoinCommandLine(const std::vector<std::u16string>& args) {
  std::u16string out;
  for (std::size_t a = 0; a < args.size(); ++a) {
    const std::u16string& arg = args[a];
    if (a > 0) out.push_back(u' ');
    // An empty argument is quoted so that it survives as "" instead of vanishing between blanks.
    const bool quote = arg.empty() || arg.find_first_of(u" \t\"") != std::u16string::npos;
    if (!quote) {
      out += arg;
      continue;
    }
    out.push_back(u'"');
    std::size_t backslashes = 0;
    for (char16_t c : arg) {
      if (c == u'\\') {
        ++backslashes;
        continue;
      }
      if (c == u'"') {
        // Backslashes matter only before a quote: n of them become 2n + 1, so the split gives back
        // n backslashes and a literal quote. The argument a\"b is written as "a\\\"b".
        out.append(backslashes * 2 + 1, u'\\');
      } else {
        out.append(backslashes, u'\\');
      }
      backslashes = 0;
      out.push_back(c);
    }
    out.append(backslashes * 2, u'\\');
    out.push_back(u'"');
  }
  return out;
}

std::vector<std::u16string> SplitCommandLine(std::u16string_view line) {
  std::vector<std::u16string> args;
  std::size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  if (i >= line.size()) return args;
  // The program name: quoted text runs to the next quote, backslashes are plain.
  std::u16string program;
  if (line[i] == u'"') {
    ++i;
    while (i < line.size() && line[i] != u'"') program.push_back(line[i++]);
    // The closing quote is consumed if there is one; an unterminated quote runs to the end of the
    // line.
    if (i < line.size()) ++i;
  } else {
    while (i < line.size() && !IsBlank(line[i])) program.push_back(line[i++]);
  }
  args.push_back(std::move(program));
  for (;;) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i >= line.size()) break;
    std::u16string arg;
    bool quoted = false;
    while (i < line.size() && (quoted || !IsBlank(line[i]))) {
      if (line[i] == u'\\') {
        std::size_t n = 0;
        while (i < line.size() && line[i] == u'\\') ++n, ++i;
        if (i < line.size() && line[i] == u'"') {
          arg.append(n / 2, u'\\');
          if (n % 2 == 1) {
            arg.push_back(u'"');
            ++i;
          }
        } else {
          arg.append(n, u'\\');
        }
      } else if (line[i] == u'"') {
        // Two quotes inside quotes make one literal quote, so "a""b" splits to a"b.
        if (quoted && i + 1 < line.size() && line[i + 1] == u'"') {
          arg.push_back(u'"');
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg.push_back(line[i++]);
      }
    }
    args.push_back(std::move(arg));
  }
  return args;
}

HANDLE GetCurrentThread() { return kCurrentThread; }

BOOL SetThreadPriority(HANDLE hThread, int nPriority) {
  // Only the pseudo handle is accepted; a real thread handle or null fails.
  if (hThread != kCurrentThread) return FALSE;
  // On Linux a thread id given to setpriority changes that thread only.
  return setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), NiceFor(nPriority)) == 0 ? TRUE : FALSE;
}

BOOL CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                    BOOL, DWORD, LPVOID lpEnvironment, LPCWSTR lpCurrentDirectory, LPSTARTUPINFOW,
                    LPPROCESS_INFORMATION lpProcessInformation) {
  // A custom environment block is not supported and fails the call.
  if (lpEnvironment) return FALSE;
  std::vector<std::u16string> args = SplitCommandLine(lpCommandLine ? std::u16string_view(lpCommandLine) : u"");
  std::string program;
  if (lpApplicationName) {
    program = Utf16ToUtf8(lpApplicationName);
    // With an empty command line, argv[0] becomes the application name itself.
    if (args.empty()) args.push_back(lpApplicationName);
  } else {
    if (args.empty()) return FALSE;
    program = Utf16ToUtf8(args[0]);
  }
  if (program.empty()) return FALSE;

  std::vector<std::string> utf8;
  utf8.reserve(args.size());
  for (const auto& a : args) utf8.push_back(Utf16ToUtf8(a));
  std::vector<char*> argv;
  // argv borrows from the strings in utf8, which are complete at this point and stay unchanged
  // until the spawn returns.
  for (auto& a : utf8) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return FALSE;
  std::string directory;
  if (lpCurrentDirectory) {
    directory = Utf16ToUtf8(lpCurrentDirectory);
    // posix_spawn_file_actions_addchdir_np is a glibc extension. Only the child changes directory,
    // before exec; this process keeps its own.
    if (posix_spawn_file_actions_addchdir_np(&actions, directory.c_str()) != 0) {
      posix_spawn_file_actions_destroy(&actions);
      return FALSE;
    }
  }
  pid_t pid = 0;
  // An application name is used as a path as given, while a program taken from the command line is
  // searched in PATH.
  const int rc = lpApplicationName ? posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ)
                                   : posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return FALSE;

  // Nobody waits for the child here; a detached waiter reaps it so no zombie stays.
  try {
    std::thread([pid] {
      int status;
      // Retries waitpid only while a signal interrupts it.
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (...) {
    // Without a thread the child is reaped on our exit at the latest.
  }
  if (lpProcessInformation) {
    lpProcessInformation->hProcess = nullptr;
    lpProcessInformation->hThread = nullptr;
    // With no process handles, the pid is also reported as the thread id; hProcess and hThread
    // stay null.
    lpProcessInformation->dwProcessId = static_cast<DWORD>(pid);
    lpProcessInformation->dwThreadId = static_cast<DWORD>(pid);
  }
  return TRUE;
}

// Succeeds for any handle without doing anything.
BOOL CloseHandle(HANDLE) { return TRUE; }
