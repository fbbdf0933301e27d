/*
 * Tests the POSIX emulation of Windows process calls. It covers splitting and joining command
 * lines by Windows quoting rules, and the command line that GetCommandLineW reports after
 * SetCommandLineArgs records argv. It also covers the nice value that idle thread priority maps
 * to, and CreateProcessW starting a program directly from a split line. Each test stands alone.
 * The CreateProcess test works in its own temporary directory and waits on the child through a
 * support helper that polls a condition.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/process.h"
#include "platform/win32/text.h"
#include "platform/win32/time.h"
#include "tests/support/child_process.h"

namespace {

using Args = std::vector<std::u16string>;

// Each case pairs a command line with the argv it must give. For example, the source text p
// a\\\\\\\"b is p, a, three backslashes, a quote and b. The first two backslashes halve to one,
// and the third escapes the quote, so the argument is a\"b. Backslashes not followed by a quote
// are kept as they are.
TEST(CommandLine, SplitsByWindowsRules) {
  struct Case {
    std::u16string line;
    Args args;
  } cases[] = {
      {u"saver.scr /p 1234", {u"saver.scr", u"/p", u"1234"}},
      {u"  saver   /s  ", {u"saver", u"/s"}},
      {u"\"C:\\Program Files\\saver.scr\" /c:42", {u"C:\\Program Files\\saver.scr", u"/c:42"}},
      {u"p \"a b\" c", {u"p", u"a b", u"c"}},
      {u"p a\\\\\\\"b", {u"p", u"a\\\"b"}},        // 3 backslashes + quote
      {u"p \"a\\\\\" b", {u"p", u"a\\", u"b"}},     // 2 backslashes + closing quote
      {u"p a\\b\\\\c", {u"p", u"a\\b\\\\c"}},       // backslashes without quotes stay
      {u"p \"\"", {u"p", u""}},
      {u"p \"a\"\"b\"", {u"p", u"a\"b"}},            // "" inside quotes
      {u"p \"unterminated arg", {u"p", u"unterminated arg"}},
      {u"\"C:\\dir\\\" x", {u"C:\\dir\\", u"x"}},     // program name takes no escapes
      {u"", {}},
  };
  // The failing line is printed in UTF-8 so the broken case can be identified.
  for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.args) << Utf16ToUtf8(c.line);
}

TEST(CommandLine, JoinedArgumentsSplitBackUnchanged) {
  // Each argument needs quoting or escaping to survive a round trip: an embedded space, an empty
  // string, inner quotes, a trailing backslash, a backslash before a quote, and a lone tab.
  const Args args = {u"/usr/bin/ember leaf", u"/p", u"", u"a \"quoted\" word", u"tail\\", u"x\\\"y", u"\t"};
  EXPECT_EQ(SplitCommandLine(JoinCommandLine(args)), args);
  // Arguments that need no quoting are joined with single spaces and no quotes.
  EXPECT_EQ(JoinCommandLine({u"saver", u"/s"}), u"saver /s");
}

TEST(CommandLine, GetCommandLineReportsTheRecordedArguments) {
  const char* argv[] = {"/opt/ember leaf", "/p", "42", "Grüße"};
  // argv is UTF-8, as a POSIX main receives it.
  SetCommandLineArgs(4, argv);
  // Only the argument that holds a space is quoted; the non-ASCII word comes back converted to
  // UTF-16.
  EXPECT_EQ(std::u16string(GetCommandLineW()), u"\"/opt/ember leaf\" /p 42 Grüße");
}

// On Linux, getpriority with a thread id reads that thread's own nice value. The change is made in
// a separate thread so the raised nice value ends with that thread rather than staying on the
// test's main thread.
TEST(ThreadPriority, IdleMeansNiceNineteenForTheCallingThreadOnly) {
  const int before = getpriority(PRIO_PROCESS, 0);
  // -100 lies outside the nice range of -20..19, so a missing write shows up as a failure.
  int niceInThread = -100;
  BOOL ok = FALSE;
  std::thread([&] {
    ok = SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_IDLE);
    niceInThread = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
  }).join();
  EXPECT_TRUE(ok);
  EXPECT_EQ(niceInThread, 19);
  // The process-wide nice value must be unchanged, which shows that only the calling thread was
  // affected.
  EXPECT_EQ(getpriority(PRIO_PROCESS, 0), before);
  // A null thread handle must be refused.
  EXPECT_FALSE(SetThreadPriority(nullptr, THREAD_PRIORITY_IDLE));
}

TEST(CreateProcess, StartsTheProgramWithSplitArgumentsAndNoShell) {
  char tmpl[] = "/tmp/sw_proc_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string out = std::string(tmpl) + "/out";
  // sh runs only because we name it; the arguments after the script reach it unsplit
  // by any shell and the $(...) stays literal.
  std::u16string line = u"sh -c \"printf '%s|' \\\"$@\\\" > " + Utf8ToUtf16(out) + u"\" sh \"a b\" $(false) \"q\\\"q\"";
  PROCESS_INFORMATION pi{};
  STARTUPINFOW si{};
  si.cb = sizeof si;
  // Split by Windows rules, the line gives sh, -c, the script, sh (which becomes $0), then a b,
  // $(false) and q"q. The script prints each positional argument followed by a pipe into the out
  // file.
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  EXPECT_NE(pi.dwProcessId, 0u);
  // The child's file, read until it holds something or the child has ended.
  std::string text;
  // The lambda is polled until it returns true or the child exits. An empty file means the child
  // has not written yet.
  sw_test::WaitForChildTo(static_cast<pid_t>(pi.dwProcessId), [&] {
    std::ifstream in(out);
    std::stringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    return !text.empty();
  });
  // Three fields prove that a b stayed one argument, $(false) was never expanded, and the escaped
  // quote arrived as a literal.
  EXPECT_EQ(text, "a b|$(false)|q\"q|");
  // The temporary file must be removed before rmdir can delete the directory.
  unlink(out.c_str());
  rmdir(tmpl);
}

TEST(CreateProcess, MissingProgramFails) {
  std::u16string line = u"/nonexistent/sceneweaver-no-such-program arg";
  PROCESS_INFORMATION pi{};
  // A program path that does not exist must fail. Here the startup info is null.
  EXPECT_FALSE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
  std::u16string empty;
  // An empty command line names no program and also fails.
  EXPECT_FALSE(CreateProcessW(nullptr, empty.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
}

}  // namespace
