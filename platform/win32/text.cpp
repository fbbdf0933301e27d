/*
 * Converts text between UTF-16 and UTF-8, putting U+FFFD in place of unpaired surrogates and
 * invalid bytes. On top of this it provides MultiByteToWideChar for the ANSI and UTF-8 code pages,
 * and a small printf-style formatter for wide text. FormatWideArgs parses each % directive (the -
 * and 0 flags, a width, a precision, ignored length modifiers, and a conversion) and takes the
 * next FormatArg, whose kind decides how the value is converted. Unknown conversions, and
 * directives left without an argument, are copied as written. FormatWideInto cuts the result to
 * fit a caller's buffer.
 */
#include "platform/win32/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// The code point's range decides the length. For example, U+00E9 gives 0xC0|(0xE9>>6) = 0xC3, then
// 0x80|(0xE9&0x3F) = 0xA9.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    // For example, U+1F600 becomes 0xF600, which splits into 0xD800+0x3D = 0xD83D and 0xDC00+0x200
    // = 0xDE00.
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

// Decodes one UTF-8 sequence at text[i]; returns its length, or 0 when invalid (the
// caller replaces one byte and moves on).
std::size_t DecodeUtf8(std::string_view text, std::size_t i, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(text[i]);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  std::size_t len;
  char32_t min;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is invalid.
  if (text.size() - i < len) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(text[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // The lower bound rejects overlong forms; for example, C0 80 decodes to 0, which is below 0x80.
  // Values above 0x10FFFF and surrogates encoded in UTF-8 are rejected too.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

}  // namespace

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // A high and low pair combines as 0x10000 + (high-0xD800)*1024 + (low-0xDC00), and the low
      // unit is consumed as well.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
    }
    AppendUtf8(out, c);
  }
  return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp;
    std::size_t n = DecodeUtf8(text, i, cp);
    if (n == 0) {
      out.push_back(kReplacement);
      // Only one byte is skipped, so each invalid byte yields one U+FFFD and a valid sequence
      // right after it still decodes.
      ++i;
      continue;
    }
    AppendUtf16(out, cp);
    i += n;
  }
  return out;
}

std::size_t WideLength(LPCWSTR text) {
  if (!text) return 0;
  std::size_t n = 0;
  while (text[n]) ++n;
  return n;
}

int MultiByteToWideChar(UINT CodePage, DWORD /*dwFlags*/, LPCSTR lpMultiByteStr, int cbMultiByte,
                        LPWSTR lpWideCharStr, int cchWideChar) {
  // The flags are ignored and CP_ACP is read as UTF-8. The call fails with 0 for other code pages,
  // a null source, a length of 0 or below -1, a negative capacity, or a nonzero capacity with no
  // buffer.
  if ((CodePage != CP_ACP && CodePage != CP_UTF8) || !lpMultiByteStr || cbMultiByte == 0 ||
      cbMultiByte < -1 || cchWideChar < 0 || (cchWideChar > 0 && !lpWideCharStr))
    return 0;
  const bool withNul = cbMultiByte == -1;
  const std::size_t bytes = withNul ? std::strlen(lpMultiByteStr) : static_cast<std::size_t>(cbMultiByte);
  std::u16string wide = Utf8ToUtf16(std::string_view(lpMultiByteStr, bytes));
  // A length of -1 means the source ends at its NUL, and the count returned includes the
  // terminator.
  if (withNul) wide.push_back(u'\0');
  if (wide.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return 0;
  // A capacity of 0 only asks for the size needed.
  if (cchWideChar == 0) return static_cast<int>(wide.size());
  const auto cap = static_cast<std::size_t>(cchWideChar);
  if (wide.size() <= cap) {
    std::memcpy(lpWideCharStr, wide.data(), wide.size() * sizeof(WCHAR));
    return static_cast<int>(wide.size());
  }
  // Too small: keep whole characters only, then report the failure.
  std::size_t keep = withNul ? cap - 1 : cap;
  // With a capacity of 4 and a NUL, keep is 3; if wide[2] is a high surrogate, keep drops to 2 and
  // the NUL goes at index 2.
  if (keep > 0 && wide[keep - 1] >= 0xD800 && wide[keep - 1] <= 0xDBFF) --keep;
  std::memcpy(lpWideCharStr, wide.data(), keep * sizeof(WCHAR));
  if (withNul) lpWideCharStr[keep] = u'\0';
  return 0;
}

long long FormatArg::AsSigned() const {
  switch (kind_) {
    case Kind::kSigned: return i_;
    case Kind::kUnsigned: return static_cast<long long>(u_);
    case Kind::kDouble:
      // The negated comparison also catches NaN, since any comparison with NaN is false; values
      // out of range give 0 instead of an undefined cast.
      if (!(std::fabs(d_) < 9.2e18)) return 0;
      return static_cast<long long>(d_);
    case Kind::kText: break;
  }
  return 0;
}

unsigned long long FormatArg::AsUnsigned() const {
  if (kind_ == Kind::kUnsigned) return u_;
  // A signed value converts modulo 2^64, so -1 becomes 18446744073709551615.
  return static_cast<unsigned long long>(AsSigned());
}

double FormatArg::AsDouble() const {
  switch (kind_) {
    case Kind::kSigned: return static_cast<double>(i_);
    case Kind::kUnsigned: return static_cast<double>(u_);
    case Kind::kDouble: return d_;
    case Kind::kText: break;
  }
  return 0;
}

namespace {

// A precision of -1 means none was written.
struct Directive {
  bool left = false;
  bool zero = false;
  int width = 0;
  int precision = -1;
  char16_t conv = 0;
};

void AppendAscii(std::u16string& out, std::string_view s) { out.append(s.begin(), s.end()); }

// The - flag wins over 0. Zero padding goes after a sign, so "-42" at width 5 becomes "-0042".
void Pad(std::u16string& out, std::u16string_view body, const Directive& directive, bool numeric) {
  const std::size_t width = static_cast<std::size_t>(directive.width);
  if (body.size() >= width) {
    out.append(body);
    return;
  }
  const std::size_t fill = width - body.size();
  if (directive.left) {
    out.append(body);
    out.append(fill, u' ');
  } else if (directive.zero && numeric) {
    std::size_t sign = (!body.empty() && (body[0] == u'-' || body[0] == u'+')) ? 1 : 0;
    out.append(body.substr(0, sign));
    out.append(fill, u'0');
    out.append(body.substr(sign));
  } else {
    out.append(fill, u' ');
    out.append(body);
  }
}

// to_chars writes lowercase digits, so upper maps a to f. A precision pads with leading zeros,
// e.g. 7 at precision 3 gives "007"; precision 0 with value 0 prints no digits.
std::u16string Integer(unsigned long long magnitude, bool negative, int base, bool upper, int precision) {
  char digits[32];
  auto r = std::to_chars(digits, digits + sizeof digits, magnitude, base);
  std::string s(digits, r.ptr);
  if (upper)
    for (char& c : s) c = static_cast<char>(c >= 'a' && c <= 'f' ? c - 32 : c);
  if (precision >= 0 && s.size() < static_cast<std::size_t>(precision)) s.insert(0, precision - s.size(), '0');
  if (precision == 0 && magnitude == 0) s.clear();
  std::u16string out;
  if (negative) out.push_back(u'-');
  AppendAscii(out, s);
  return out;
}

std::u16string Fixed(double v, int precision) {
  if (std::isnan(v)) return u"nan";
  if (std::isinf(v)) return v < 0 ? u"-inf" : u"inf";
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, precision);
  std::u16string out;
  if (r.ec == std::errc()) AppendAscii(out, std::string_view(buf, r.ptr - buf));
  return out;
}

}  // namespace

std::u16string FormatWideArgs(std::u16string_view format, std::initializer_list<FormatArg> args) {
  std::u16string out;
  const FormatArg* next = args.begin();
  std::size_t i = 0;
  while (i < format.size()) {
    char16_t c = format[i];
    if (c != u'%') {
      out.push_back(c);
      ++i;
      continue;
    }
    // For "%-5.2d", left is set, the width is 5 and the precision is 2, and then the conversion
    // 'd' is read.
    const std::size_t start = i++;
    Directive directive;
    for (; i < format.size() && (format[i] == u'-' || format[i] == u'0'); ++i)
      (format[i] == u'-' ? directive.left : directive.zero) = true;
    for (; i < format.size() && format[i] >= u'0' && format[i] <= u'9'; ++i)
      directive.width = std::min(directive.width * 10 + (format[i] - u'0'), 4096);
    if (i < format.size() && format[i] == u'.') {
      directive.precision = 0;
      for (++i; i < format.size() && format[i] >= u'0' && format[i] <= u'9'; ++i)
        directive.precision = std::min(directive.precision * 10 + (format[i] - u'0'), 300);
    }
    // Length modifiers change nothing here: arguments carry their own size.
    while (i < format.size() && (format[i] == u'l' || format[i] == u'h' || format[i] == u'I' ||
                                 format[i] == u'z' || format[i] == u'6' || format[i] == u'4'))
      ++i;
    // A directive cut short by the end of the format is copied unchanged; for example, "abc%5"
    // stays "abc%5".
    if (i >= format.size()) {
      out.append(format.substr(start));
      break;
    }
    directive.conv = format[i++];
    const std::u16string_view asWritten = format.substr(start, i - start);
    // "%%" consumes no argument.
    if (directive.conv == u'%') {
      out.push_back(u'%');
      continue;
    }
    const bool known = directive.conv == u'd' || directive.conv == u'i' || directive.conv == u'u' ||
                       directive.conv == u'x' || directive.conv == u'X' || directive.conv == u's' ||
                       directive.conv == u'c' || directive.conv == u'f';
    // Here no argument is consumed, so the next directive still gets the argument that would have
    // come next.
    if (!known || next == args.end()) {
      out.append(asWritten);
      continue;
    }
    const FormatArg& arg = *next++;
    // Text prints as text for any known conversion; only %s truncates it to the precision, and
    // text is never zero-padded.
    if (arg.kind() == FormatArg::Kind::kText) {
      std::u16string_view t = arg.text();
      if (directive.conv == u's' && directive.precision >= 0) t = t.substr(0, static_cast<std::size_t>(directive.precision));
      Pad(out, t, directive, false);
      continue;
    }
    switch (directive.conv) {
      case u'd':
      case u'i': {
        long long v = arg.AsSigned();
        // The magnitude is taken by unsigned negation, so the most negative value does not
        // overflow.
        unsigned long long mag = v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
        // The 0 flag applies only when no precision is given, as in C printf.
        Pad(out, Integer(mag, v < 0, 10, false, directive.precision), directive, directive.precision < 0);
        break;
      }
      case u'u':
      case u'x':
      case u'X': {
        unsigned long long v = arg.AsUnsigned();
        // Win32 formats these at the width of the argument: a negative int prints as
        // its 32-bit pattern.
        if (arg.kind() == FormatArg::Kind::kSigned && arg.AsSigned() >= INT32_MIN && arg.AsSigned() <= INT32_MAX)
          v = static_cast<std::uint32_t>(arg.AsSigned());
        // For example, -1 given for %x prints "ffffffff".
        Pad(out, Integer(v, false, directive.conv == u'u' ? 10 : 16, directive.conv == u'X', directive.precision), directive,
            directive.precision < 0);
        break;
      }
      case u'c': {
        // Only the low 16 bits of the value become the character.
        const char16_t ch = static_cast<char16_t>(arg.AsUnsigned());
        Pad(out, std::u16string_view(&ch, 1), directive, false);
        break;
      }
      case u'f':
        // The default precision is 6, and zero padding applies whether or not a precision was
        // given.
        Pad(out, Fixed(arg.AsDouble(), directive.precision < 0 ? 6 : directive.precision), directive, true);
        break;
      case u's': {
        // A number given for text prints as a number.
        if (arg.kind() == FormatArg::Kind::kUnsigned) {
          Pad(out, Integer(arg.AsUnsigned(), false, 10, false, -1), directive, false);
        } else {
          // Signed and floating values go through AsSigned, so a double prints truncated toward
          // zero.
          const long long v = arg.AsSigned();
          Pad(out, Integer(v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v),
                           v < 0, 10, false, -1), directive, false);
        }
        break;
      }
      default: break;
    }
  }
  return out;
}

int FormatWideInto(LPWSTR buffer, std::size_t capacity, std::u16string_view format,
                   std::initializer_list<FormatArg> args) {
  // A null buffer or a capacity of 0 writes nothing and returns 0.
  if (!buffer || capacity == 0) return 0;
  const std::u16string s = FormatWideArgs(format, args);
  // One unit is kept for the NUL. For example, with capacity 4, "ab" followed by a surrogate pair
  // gives n = 3, and n then drops to 2 so the pair is not split.
  std::size_t n = std::min(s.size(), capacity - 1);
  // Never split a surrogate pair at the cut.
  if (n < s.size() && n > 0 && s[n - 1] >= 0xD800 && s[n - 1] <= 0xDBFF) --n;
  std::memcpy(buffer, s.data(), n * sizeof(WCHAR));
  buffer[n] = u'\0';
  return static_cast<int>(n);
}
