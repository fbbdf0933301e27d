/*
 * Parses the virtual display layout text into rectangles, one comma-separated item at a time.
 * ParseItem reads a single WxH+X+Y item with ReadNumber and ReadOffset, which advance a shared
 * position, and then checks the ranges. ParseDisplayLayout stops at the first bad item, or when a
 * seventeenth valid item would be added.
 */
#include "platform/win32/display_layout.h"

namespace {

constexpr int kMaxItems = 16;

// Reads an unsigned decimal number of at most 6 digits at text[pos].
bool ReadNumber(std::string_view text, size_t& pos, long& value) {
  size_t start = pos;
  value = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    // Fails on a seventh digit, so 999999 is the largest value read and the range checks later
    // cannot overflow a long.
    if (pos - start >= 6) return false;
    value = value * 10 + (text[pos] - '0');
    ++pos;
  }
  return pos > start;
}

// Reads "+N", "-N" or "+-N" (the sign after '+' is the sign of the offset).
bool ReadOffset(std::string_view text, size_t& pos, long& value) {
  // Accepts "-N" and "+-N" as negative; "-+N" and "--N" fail in ReadNumber because the second sign
  // is not a digit.
  if (pos >= text.size() || (text[pos] != '+' && text[pos] != '-')) return false;
  bool negative = text[pos] == '-';
  ++pos;
  if (!negative && pos < text.size() && text[pos] == '-') {
    negative = true;
    ++pos;
  }
  if (!ReadNumber(text, pos, value)) return false;
  if (negative) value = -value;
  return true;
}

bool ParseItem(std::string_view item, DisplayRect& out) {
  size_t pos = 0;
  long w, h, x, y;
  if (!ReadNumber(item, pos, w)) return false;
  if (pos >= item.size() || (item[pos] != 'x' && item[pos] != 'X')) return false;
  ++pos;
  if (!ReadNumber(item, pos, h)) return false;
  if (!ReadOffset(item, pos, x) || !ReadOffset(item, pos, y)) return false;
  // Any text left after Y rejects the item. Example: "1920x1080+-1920+0" gives x -1920, y 0, width
  // 1920, height 1080.
  if (pos != item.size()) return false;
  if (w < 1 || w > 32767 || h < 1 || h > 32767) return false;
  if (x < -32768 || x > 32767 || y < -32768 || y > 32767) return false;
  out = {static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h)};
  return true;
}

}  // namespace

std::optional<std::vector<DisplayRect>> ParseDisplayLayout(std::string_view text,
                                                           std::string* error) {
  std::vector<DisplayRect> result;
  size_t start = 0;
  while (true) {
    size_t comma = text.find(',', start);
    // Without a further comma the item runs to the end of the text. An empty text or a trailing
    // comma yields an empty item, which then fails as display N.
    std::string_view item = text.substr(start, comma == std::string_view::npos
                                                    ? std::string_view::npos
                                                    : comma - start);
    DisplayRect rect;
    if (!ParseItem(item, rect)) {
      if (error) *error = "display " + std::to_string(result.size() + 1) + " (\"" +
                          std::string(item) + "\") is not of the form WxH+X+Y";
      return std::nullopt;
    }
    if (static_cast<int>(result.size()) == kMaxItems) {
      if (error) *error = "more than " + std::to_string(kMaxItems) + " displays";
      return std::nullopt;
    }
    result.push_back(rect);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return result;
}
