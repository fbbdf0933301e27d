/*
 * Turns the bytes of a .x file into tokens, one per call. The text reader skips white space and
 * '#' or '//' comments, then reads punctuation, quoted strings, GUIDs in angle brackets and words;
 * ClassifyWord turns each word into an integer, a float or a name. The binary reader decodes
 * 16-bit codes and their payloads. It keeps the current integer or float list in listKind_ and
 * listLeft_, so later calls hand out that list's values one by one before the next code is read.
 * Both readers report damaged input through Fail, which keeps only the first reason.
 */
#include "platform/d3dx9/xfile_tokens.h"

#include <charconv>
#include <cstring>

namespace sw::xfile {

namespace {

bool IsSpace(BYTE c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
// Signs and the dot count as word characters so that a number such as -1.5e+3 reads as one word;
// names may then contain them too.
bool IsWordChar(BYTE c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '+' || c == '.';
}
bool IsHex(BYTE c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Classifies a word: a whole number, a whole floating-point number, or a name.
void ClassifyWord(const char* b, const char* e, Token& t) {
  // b != e is assumed: Next calls this only after it has seen at least one word character.
  const char first = *b;
  const bool numeric = (first >= '0' && first <= '9') || first == '-' || first == '+' || first == '.';
  if (numeric) {
    const char* s = b;
    if (*s == '+') ++s;  // from_chars takes no leading plus
    std::int64_t iv = 0;
    auto ir = std::from_chars(s, e, iv);
    // The integer is tried first on the whole word: "42" gives Integer 42, while "42.5" stops at
    // the dot and falls through to the float attempt.
    if (ir.ec == std::errc() && ir.ptr == e) {
      t.kind = TokenKind::Integer;
      t.integer = iv;
      t.number = static_cast<double>(iv);
      return;
    }
    double dv = 0;
    auto dr = std::from_chars(s, e, dv);
    // "1e3" fails as an integer because parsing stops at 'e', and succeeds here as Float 1000.
    if (dr.ec == std::errc() && dr.ptr == e) {
      t.kind = TokenKind::Float;
      t.number = dv;
      return;
    }
  }
  // A word that starts like a number but parses as neither, such as "-" or "1a", ends up as a
  // Name.
  t.kind = TokenKind::Name;
  t.text.assign(b, e);
}

}  // namespace

bool TextTokens::Next(Token& t) {
  // Resets the token so that no text or value from the previous token is left in this one.
  t = Token{};
  for (;;) {
    while (pos_ < size_ && IsSpace(data_[pos_])) ++pos_;
    if (pos_ >= size_) {
      t.kind = TokenKind::End;
      return true;
    }
    const BYTE c = data_[pos_];
    // A single '/' is not a comment; it fails below as an unexpected character.
    const bool slashes = c == '/' && pos_ + 1 < size_ && data_[pos_ + 1] == '/';
    if (c == '#' || slashes) {
      while (pos_ < size_ && data_[pos_] != '\n') ++pos_;
      continue;
    }
    break;
  }
  const BYTE c = data_[pos_];
  switch (c) {
    case '{': ++pos_; t.kind = TokenKind::OBrace; return true;
    case '}': ++pos_; t.kind = TokenKind::CBrace; return true;
    case ',': ++pos_; t.kind = TokenKind::Comma; return true;
    case ';': ++pos_; t.kind = TokenKind::Semicolon; return true;
    case '[': case ']': ++pos_; t.kind = TokenKind::Other; return true;
    case '"': {
      const size_t start = ++pos_;
      while (pos_ < size_ && data_[pos_] != '"') ++pos_;
      if (pos_ >= size_) return Fail("unterminated string");
      t.kind = TokenKind::String;
      t.text.assign(reinterpret_cast<const char*>(data_ + start), pos_ - start);
      ++pos_;
      return true;
    }
    case '<': {
      // 8-4-4-4-12 hexadecimal digits.
      static constexpr char kShape[] = "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx>";
      const size_t n = sizeof kShape - 1;
      // pos_ is on '<'. The 36 digits and dashes and the closing '>' must all fit after it.
      if (size_ - pos_ - 1 < n) return Fail("truncated GUID");
      for (size_t i = 0; i < n; ++i) {
        const BYTE g = data_[pos_ + 1 + i];
        const bool ok = kShape[i] == 'x' ? IsHex(g) : g == static_cast<BYTE>(kShape[i]);
        if (!ok) return Fail("malformed GUID");
      }
      // Skips the '<' plus the 37 checked characters; the GUID's value is not kept.
      pos_ += 1 + n;
      t.kind = TokenKind::Guid;
      return true;
    }
    default:
      break;
  }
  if (!IsWordChar(c)) return Fail("unexpected character in text");
  const size_t start = pos_;
  while (pos_ < size_ && IsWordChar(data_[pos_])) ++pos_;
  const char* b = reinterpret_cast<const char*>(data_ + start);
  ClassifyWord(b, b + (pos_ - start), t);
  // Only the exact lowercase word becomes the keyword.
  if (t.kind == TokenKind::Name && t.text == "template") t.kind = TokenKind::Template;
  return true;
}

bool BinaryTokens::U16(WORD& v) {
  // pos_ never passes size_, so this subtraction cannot wrap.
  if (size_ - pos_ < 2) return false;
  v = static_cast<WORD>(data_[pos_] | data_[pos_ + 1] << 8);
  pos_ += 2;
  return true;
}

bool BinaryTokens::U32(DWORD& v) {
  if (size_ - pos_ < 4) return false;
  std::memcpy(&v, data_ + pos_, 4);  // little-endian host
  pos_ += 4;
  return true;
}

bool BinaryTokens::Bytes(size_t n, std::string* out) {
  if (size_ - pos_ < n) return false;
  if (out) out->assign(reinterpret_cast<const char*>(data_ + pos_), n);
  pos_ += n;
  return true;
}

// Counts the 4-byte units left, the smallest width any value takes, so the result is never below
// the real count.
size_t BinaryTokens::RemainingValues() const { return (size_ - pos_) / 4; }

bool BinaryTokens::Next(Token& t) {
  // Empty lists yield nothing; they are passed over here without recursion.
  for (;;) {
    if (!NextOne(t)) return false;
    // Only the Comma made up for an empty list is dropped. A Comma from the file still comes
    // through, because emptyList_ is false at that point.
    if (t.kind != TokenKind::Comma || !emptyList_) return true;
    emptyList_ = false;
  }
}

bool BinaryTokens::NextOne(Token& t) {
  t = Token{};
  // While a list is being handed out, no code is read; each call returns the list's next value.
  if (listLeft_ > 0) {
    --listLeft_;
    t.kind = listKind_;
    if (listKind_ == TokenKind::Integer) {
      DWORD v = 0;
      U32(v);  // the list's length was checked when it started
      t.integer = v;
      t.number = v;
    } else if (floatBytes_ == 8) {
      double d = 0;
      std::memcpy(&d, data_ + pos_, 8);
      pos_ += 8;
      t.number = d;
    } else {
      float f = 0;
      std::memcpy(&f, data_ + pos_, 4);
      pos_ += 4;
      t.number = f;
    }
    return true;
  }
  if (pos_ >= size_) {
    t.kind = TokenKind::End;
    return true;
  }
  WORD code = 0;
  if (!U16(code)) return Fail("truncated token");
  DWORD n = 0;
  switch (code) {
    case kTokName:
    case kTokString: {
      // A 32-bit length comes first, then that many bytes with no terminator.
      if (!U32(n) || !Bytes(n, &t.text)) return Fail("truncated name or string");
      t.kind = code == kTokName ? TokenKind::Name : TokenKind::String;
      if (code == kTokString) {
        // A string ends with its separator as a 32-bit value.
        DWORD term = 0;
        if (size_ - pos_ >= 4) {
          std::memcpy(&term, data_ + pos_, 4);
          // If the next 4 bytes are not 19 or 20, they stay in place and are read as the next
          // token's code.
          if (term == kTokSemicolon || term == kTokComma) pos_ += 4;
        }
      }
      return true;
    }
    case kTokInteger: {
      if (!U32(n)) return Fail("truncated integer");
      t.kind = TokenKind::Integer;
      // Binary integers are unsigned 32-bit, so t.integer is never negative here.
      t.integer = n;
      t.number = n;
      return true;
    }
    case kTokGuid:
      if (!Bytes(16, nullptr)) return Fail("truncated GUID");
      t.kind = TokenKind::Guid;
      return true;
    case kTokIntegerList:
    case kTokFloatList: {
      if (!U32(n)) return Fail("truncated list");
      const size_t width = code == kTokIntegerList ? 4 : floatBytes_;
      // This check keeps every value of the list inside the data, which is why the value reads
      // above check no bounds. For example, 10 bytes left with 4-byte values allows at most 2.
      if (n > (size_ - pos_) / width) return Fail("list longer than the file");
      listKind_ = code == kTokIntegerList ? TokenKind::Integer : TokenKind::Float;
      listLeft_ = n;
      if (n == 0) {
        // Reported as a separator, which every reader passes over.
        t.kind = TokenKind::Comma;
        emptyList_ = true;
        return true;
      }
      // Hands out the first value now, so the list code itself never shows up as a token.
      return NextOne(t);
    }
    case kTokOBrace: t.kind = TokenKind::OBrace; return true;
    case kTokCBrace: t.kind = TokenKind::CBrace; return true;
    case kTokComma: t.kind = TokenKind::Comma; return true;
    case kTokSemicolon: t.kind = TokenKind::Semicolon; return true;
    case kTokTemplate: t.kind = TokenKind::Template; return true;
    case kTokOParen: case kTokCParen: case kTokOBracket: case kTokCBracket:
    case kTokOAngle: case kTokCAngle: case kTokDot:
      t.kind = TokenKind::Other;
      return true;
    default:
      // Type keywords, kTokWord to kTokArray, come out as Other.
      if (code >= kTokWord && code <= kTokArray) {
        t.kind = TokenKind::Other;
        return true;
      }
      return Fail("unknown binary token");
  }
}

}  // namespace sw::xfile
