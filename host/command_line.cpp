// The saver's command line: program name, then "/x" or "-x" choosing the mode, and for
// some modes a window number.
#include <algorithm>
#include <cstdint>

#include "host/d3d_screensaver.h"
#include "platform/log.h"
#include "platform/win32/text.h"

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

// Where the switch ('/' or '-') is: the first after the program name, which may be quoted.
std::size_t SwitchPosition(std::u16string_view line) {
  std::size_t pos = 0;
  if (!line.empty() && line[0] == u'"') {
    const std::size_t close = line.find(u'"', 1);
    pos = close == std::u16string_view::npos ? line.size() : close + 1;
  } else {
    const std::size_t space = line.find(u' ');
    pos = space == std::u16string_view::npos ? line.size() : space + 1;
  }
  return line.find_first_of(u"/-", pos);
}

// Says on standard error why a preview line gives no parent window.
void SayWhyNoParent(std::u16string_view line) {
  const std::size_t at = SwitchPosition(line);
  if (at == std::u16string_view::npos) return;
  std::u16string_view rest = line.substr(std::min(at + 2, line.size()));
  const std::size_t first = rest.find_first_not_of(u" \t");
  rest = first == std::u16string_view::npos ? std::u16string_view() : rest.substr(first);
  rest = rest.substr(0, rest.find_last_not_of(u" \t") + 1);
  const std::string switchText = Utf16ToUtf8(line.substr(at, 2));
  if (rest.empty())
    sw::Log(sw::LogLevel::kError, "preview: no window number follows %s (%s <X11 window id>)", switchText.c_str(),
            switchText.c_str());
  else
    sw::Log(sw::LogLevel::kError, "preview: \"%s\" is not a window number (%s <X11 window id>)",
            Utf16ToUtf8(rest).c_str(), switchText.c_str());
}

}  // namespace

SaverMode ParseSaverCommandLine(std::u16string_view line, HWND* parent) {
  *parent = nullptr;
  const std::size_t sw = SwitchPosition(line);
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
  const std::u16string_view line = commandLine ? std::u16string_view(commandLine) : u"";
  const SaverMode parsed = ParseSaverCommandLine(line, &parentWindow);
  // Such a preview fails later on; the line is what says why.
  if (parsed == SM_PREVIEW && !parentWindow) SayWhyNoParent(line);
  return parsed;
}
