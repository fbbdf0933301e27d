// Starting the program's own executables from tests: a child with a changed environment,
// waits for it or for what it should do (bounded by the test's patience, tests/support/
// patience.h), and a guard that ends a child a failed assertion left running.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/patience.h"

extern char** environ;

namespace sw_test {

// Starts args[0] (searched in PATH) with this process's environment changed by `env`
// ("NAME=value" sets, a bare "NAME" removes), its standard error into errorFile when one
// is named. Returns the pid, or -1.
inline pid_t SpawnChild(const std::vector<std::string>& args, const std::vector<std::string>& env,
                        const std::string& errorFile = {}) {
  const auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  std::vector<std::string> all;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const std::string& x : env)
      if (nameOf(entry) == nameOf(x)) replaced = true;
    if (!replaced) all.push_back(entry);
  }
  for (const std::string& x : env)
    if (x.find('=') != std::string::npos) all.push_back(x);
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : all) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!errorFile.empty())
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return failed ? -1 : pid;
}

// Waits up to `seconds` (by default, what is left of the test's patience) for the child;
// its exit status (128 when a signal ended it), or -1 after killing it.
inline int WaitForChild(pid_t pid, double seconds = PatienceLeft()) {
  int status = 0;
  if (WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, seconds, std::chrono::milliseconds(20)))
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

// Whether the process has ended: a child of ours is left to be waited for (a zombie); a
// process that another waiter reaps (one started through CreateProcess) is gone.
inline bool ChildEnded(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  // "pid (name) state ...": the name may hold spaces and parentheses, the state follows
  // the last ')'.
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos || close + 2 >= line.size()) return true;
  const char state = line[close + 2];
  return state == 'Z' || state == 'X';
}

// Waits until happened() holds while the process runs: true then. False as soon as the
// process has ended without it (a child is left to be waited for), or after `seconds`.
template <class F>
bool WaitForChildTo(pid_t pid, F happened, double seconds = PatienceLeft()) {
  WaitUntil([&] { return happened() || ChildEnded(pid); }, seconds, std::chrono::milliseconds(20));
  return happened();
}

// Ends a spawned child that a failed assertion would otherwise leave running.
class ChildGuard {
 public:
  explicit ChildGuard(pid_t pid) : pid_(pid) {}
  ChildGuard(const ChildGuard&) = delete;
  ChildGuard& operator=(const ChildGuard&) = delete;
  ~ChildGuard() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  // Waits as WaitForChild does; afterwards there is nothing left to end.
  int Wait(double seconds = PatienceLeft()) {
    const int status = WaitForChild(pid_, seconds);
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_;
};

}  // namespace sw_test
