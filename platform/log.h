// How the program reports a problem: one line on standard error, opened by the program's
// name and the level, "emberleaf: warning: capture: cannot write /tmp/x/unit0-3.png".
// Every part of the program and its tools reports through Log; nothing else writes to
// standard error.
#pragma once

namespace sw {

enum class LogLevel {
  kError,    // something the user asked for did not happen
  kWarning,  // something was left out or replaced, and the run goes on
  kNote,     // worth knowing, nothing is lost
};

// Writes "<program>: <level>: <printf-formatted text>" and a line break.
void Log(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace sw
