// The saver's command line: program name, then "/x" or "-x" choosing the mode, and for
// some modes a window number.
#include <cstdint>

#include "host/d3d_screensaver.h"

namespace {

SaverMode ModeOfLetter(char16_t letter) {
  switch (towlower(letter)) {
    case u'c': return SM_SETTINGS;
    case u'p': return SM_PREVIEW;
    case u't': return SM_TEST;
    case u'a': return SM_PASSWORDCHANGE;
    case u'r': return SM_NOACTION;
    default: return SM_FULLSCREEN;
  }
}

// The decimal number at the start of `digits`; 0 when it does not fit a 32-bit window
// handle (such a parent cannot exist, so the window made in it fails cleanly).
std::uintptr_t ParseHandle(std::u16string_view digits) {
  std::uint64_t value = 0;
  for (char16_t c : digits) {
    if (!iswdigit(c)) break;
    value = value * 10 + static_cast<std::uint64_t>(c - u'0');
    if (value > 0xFFFFFFFFull) return 0;
  }
  return static_cast<std::uintptr_t>(value);
}

}  // namespace

SaverMode ParseSaverCommandLine(std::u16string_view line, HWND* parent) {
  *parent = nullptr;
  std::size_t pos = 0;
  if (!line.empty() && line[0] == u'"') {
    const std::size_t close = line.find(u'"', 1);
    pos = close == std::u16string_view::npos ? line.size() : close + 1;
  } else {
    const std::size_t space = line.find(u' ');
    pos = space == std::u16string_view::npos ? line.size() : space + 1;
  }
  const std::size_t sw = line.find_first_of(u"/-", pos);
  if (sw == std::u16string_view::npos) return SM_SETTINGS;
  // A switch at the very end of the line has no letter; it reads as full screen, as any
  // letter outside the table does.
  const char16_t letter = sw + 1 < line.size() ? line[sw + 1] : u'\0';
  const SaverMode mode = ModeOfLetter(letter);
  if (mode == SM_PASSWORDCHANGE || mode == SM_SETTINGS || mode == SM_PREVIEW) {
    std::size_t d = sw + 2;
    while (d < line.size() && !iswdigit(line[d])) ++d;
    if (d < line.size()) *parent = reinterpret_cast<HWND>(ParseHandle(line.substr(d)));
  }
  return mode;
}

SaverMode CD3DScreensaver::ParseCommandLine(LPCWSTR commandLine) {
  return ParseSaverCommandLine(commandLine ? std::u16string_view(commandLine) : u"", &parentWindow);
}
