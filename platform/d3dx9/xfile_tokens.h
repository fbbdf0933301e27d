// Token streams of the .x file format. The text and the binary form both come out as the
// same stream of tokens, so one parser serves both: binary integer and float lists are
// handed out one value at a time, as the text form writes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/win32/wintypes.h"

namespace sw::xfile {

enum class TokenKind {
  End,        // no more input
  Name,       // identifier (text: a word that is not a number)
  String,     // quoted string
  Integer,    // one integer value
  Float,      // one floating-point value
  Guid,       // <xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx>
  OBrace,
  CBrace,
  Comma,
  Semicolon,
  Template,   // the keyword that starts a template declaration
  Other,      // punctuation and type keywords that only occur inside templates
};

struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;  // Name, String
  std::int64_t integer = 0;
  double number = 0;
};

// Hands out tokens; on damaged input Next() fails and Error() says why.
class TokenSource {
 public:
  virtual ~TokenSource() = default;
  // Reads the next token into `t`; false on damaged input (End is a success).
  virtual bool Next(Token& t) = 0;
  // An upper bound on the number of values still to come, for checking counts before
  // anything is allocated.
  virtual size_t RemainingValues() const = 0;
  const std::string& Error() const { return error_; }

 protected:
  bool Fail(std::string why) {
    if (error_.empty()) error_ = std::move(why);
    return false;
  }

 private:
  std::string error_;
};

// The text form: words, numbers, quoted strings, GUIDs, braces and separators, with
// "//" and "#" comments.
class TextTokens final : public TokenSource {
 public:
  TextTokens(const BYTE* data, size_t size) : data_(data), size_(size) {}
  bool Next(Token& t) override;
  size_t RemainingValues() const override { return size_ - pos_; }

 private:
  const BYTE* data_;
  size_t size_;
  size_t pos_ = 0;
};

// The binary form: 16-bit token codes followed by their payloads; floats are 4 or 8
// bytes wide as the file header says.
class BinaryTokens final : public TokenSource {
 public:
  BinaryTokens(const BYTE* data, size_t size, unsigned floatBytes)
      : data_(data), size_(size), floatBytes_(floatBytes) {}
  bool Next(Token& t) override;
  size_t RemainingValues() const override;

 private:
  bool NextOne(Token& t);
  bool U16(WORD& v);
  bool U32(DWORD& v);
  bool Bytes(size_t n, std::string* out);

  const BYTE* data_;
  size_t size_;
  unsigned floatBytes_;
  size_t pos_ = 0;
  // The list being handed out: kind, values left, and where the next one starts.
  TokenKind listKind_ = TokenKind::End;
  size_t listLeft_ = 0;
  bool emptyList_ = false;
};

// Binary token codes of the format.
enum BinaryToken : WORD {
  kTokName = 1,
  kTokString = 2,
  kTokInteger = 3,
  kTokGuid = 5,
  kTokIntegerList = 6,
  kTokFloatList = 7,
  kTokOBrace = 10,
  kTokCBrace = 11,
  kTokOParen = 12,
  kTokCParen = 13,
  kTokOBracket = 14,
  kTokCBracket = 15,
  kTokOAngle = 16,
  kTokCAngle = 17,
  kTokDot = 18,
  kTokComma = 19,
  kTokSemicolon = 20,
  kTokTemplate = 31,
  kTokWord = 40,
  kTokDword = 41,
  kTokFloat = 42,
  kTokDouble = 43,
  kTokChar = 44,
  kTokUchar = 45,
  kTokSword = 46,
  kTokSdword = 47,
  kTokVoid = 48,
  kTokLpstr = 49,
  kTokUnicode = 50,
  kTokCstring = 51,
  kTokArray = 52,
};

}  // namespace sw::xfile
