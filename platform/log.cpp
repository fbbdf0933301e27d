/*
 * Formats a report with printf rules and writes it to standard error in one call, prefixed with
 * the program's short name and the level word.
 */
#include "platform/log.h"

#include <errno.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace sw {

namespace {

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::kError: return "error";
    case LogLevel::kWarning: return "warning";
    case LogLevel::kNote: return "note";
  }
  return "note";
}

}  // namespace

void Log(LogLevel level, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  // The length is measured on a copy because vsnprintf consumes the va_list it gets; a negative
  // result (a format error) leaves the text empty.
  std::va_list copy;
  va_copy(copy, args);
  const int size = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
  if (size > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
  va_end(args);
  // One write per line, so lines of several reports never interleave.
  std::fprintf(stderr, "%s: %s: %s\n", program_invocation_short_name, LevelName(level), text.c_str());
}

}  // namespace sw
