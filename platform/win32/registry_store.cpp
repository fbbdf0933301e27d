/*
 * Holds settings as keys with values and converts them to and from the line-based text form. Store
 * appends keys to keys_ and maps each folded path to its index in byPath_; each Key does the same
 * for its values with byName. Lookups therefore go through FoldName, while the stored spelling
 * stays as first given. Parse checks that the whole text is UTF-8, then feeds section and value
 * lines through Cursor and ParseValueLine into EnsureKey and SetValue; one bad line rejects the
 * whole text. Serialize walks the same vectors and writes each value in the most specific form its
 * type and size allow.
 */
#include "platform/win32/registry_store.h"

#include <glib.h>

#include <algorithm>
#include <cstdio>

#include "platform/win32/text.h"

namespace registry_store {

namespace {

// Same numbers as REG_SZ, REG_BINARY and REG_DWORD in registry.h.
constexpr DWORD kTypeSz = 1;
constexpr DWORD kTypeBinary = 3;
constexpr DWORD kTypeDword = 4;

// ASCII letters are upper-cased directly. Surrogates stay as they are, since alone they are no
// character. Other units go through glib's upper-casing and keep the result only when it fits one
// UTF-16 unit; for example 0xE4 folds to 0xC4.
char16_t Fold(char16_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
  if (c >= 0xD800 && c <= 0xDFFF) return c;
  const gunichar up = g_unichar_toupper(c);
  return up < 0x10000 ? static_cast<char16_t>(up) : c;
}

bool IsSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

void AppendQuoted(std::string& out, std::u16string_view text) {
  std::u16string plain;
  auto flush = [&] {
    out += Utf16ToUtf8(plain);
    plain.clear();
  };
  out.push_back('"');
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                      text[i + 1] <= 0xDFFF;
    if (pair) {
      plain.push_back(c);
      plain.push_back(text[++i]);
    } else if (c == u'"' || c == u'\\') {
      flush();
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c < 0x20 || c == 0x7F || IsSurrogate(c)) {
      flush();
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
      out += buf;
    } else {
      plain.push_back(c);
    }
  }
  flush();
  out.push_back('"');
}

void AppendHexBytes(std::string& out, const std::vector<std::uint8_t>& data) {
  // Two lowercase digits per byte with one blank between bytes; for example bytes 0x0A 0xFF become
  // "0a ff".
  static const char kHex[] = "0123456789abcdef";
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (i) out.push_back(' ');
    out.push_back(kHex[data[i] >> 4]);
    out.push_back(kHex[data[i] & 15]);
  }
}

// A strict reader over one line.
class Cursor {
 public:
  explicit Cursor(std::string_view s) : s_(s) {}
  bool AtEnd() const { return i_ >= s_.size(); }
  char Peek() const { return AtEnd() ? '\0' : s_[i_]; }
  void SkipBlanks() {
    while (!AtEnd() && (s_[i_] == ' ' || s_[i_] == '\t')) ++i_;
  }
  bool Eat(char c) {
    // The AtEnd check stops Eat('\0') from matching at the line's end, where Peek returns '\0'.
    if (Peek() != c || AtEnd()) return false;
    ++i_;
    return true;
  }
  bool EatWord(std::string_view w) {
    // substr clamps at the end of the line, so a word longer than what remains simply fails to
    // match.
    if (s_.substr(i_, w.size()) != w) return false;
    i_ += w.size();
    return true;
  }

  // A quoted text with our escapes.
  std::optional<std::u16string> Quoted() {
    if (!Eat('"')) return std::nullopt;
    std::u16string out;
    // Unescaped bytes are gathered as one run and converted together, so a multi-byte UTF-8
    // sequence is never split.
    std::size_t runStart = i_;
    auto flush = [&](std::size_t end) { out += Utf8ToUtf16(s_.substr(runStart, end - runStart)); };
    while (!AtEnd()) {
      const char c = s_[i_];
      if (c == '"') {
        flush(i_);
        ++i_;
        return out;
      }
      if (c != '\\') {
        ++i_;
        continue;
      }
      flush(i_);
      ++i_;
      if (Eat('"')) {
        out.push_back(u'"');
      } else if (Eat('\\')) {
        out.push_back(u'\\');
      } else if (Eat('u')) {
        if (s_.size() - i_ < 4) return std::nullopt;
        unsigned v = 0;
        for (int k = 0; k < 4; ++k) {
          const int d = HexDigit(s_[i_ + k]);
          if (d < 0) return std::nullopt;
          v = v * 16 + static_cast<unsigned>(d);
        }
        i_ += 4;
        out.push_back(static_cast<char16_t>(v));
      } else {
        return std::nullopt;
      }
      runStart = i_;
    }
    // No closing quote on the line, so the text is rejected.
    return std::nullopt;
  }

  // Hex byte pairs separated by single blanks, up to the end of the line.
  std::optional<std::vector<std::uint8_t>> HexBytes() {
    std::vector<std::uint8_t> out;
    SkipBlanks();
    while (!AtEnd()) {
      // Each byte must be exactly two digits, so "123" fails. Blanks between bytes are optional
      // and may be any run of spaces or tabs, so "0011" reads as 00 11.
      if (s_.size() - i_ < 2) return std::nullopt;
      const int hi = HexDigit(s_[i_]), lo = HexDigit(s_[i_ + 1]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
      i_ += 2;
      SkipBlanks();
    }
    return out;
  }

  std::optional<DWORD> Decimal() {
    std::uint64_t v = 0;
    std::size_t start = i_;
    while (!AtEnd() && s_[i_] >= '0' && s_[i_] <= '9' && i_ - start < 10) v = v * 10 + (s_[i_++] - '0');
    if (i_ == start || v > 0xFFFFFFFFu) return std::nullopt;
    return static_cast<DWORD>(v);
  }

  static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

 private:
  std::string_view s_;
  std::size_t i_ = 0;
};

bool ValidUtf8(std::string_view text) {
  // Utf8ToUtf16 replaces bad input with U+FFFD; a file is valid only when that
  // replacement was never needed, i.e. the text survives a round trip.
  return Utf16ToUtf8(Utf8ToUtf16(text)) == text;
}

std::optional<Value> ParseValueLine(Cursor& c) {
  Value v;
  auto name = c.Quoted();
  if (!name) return std::nullopt;
  v.name = std::move(*name);
  c.SkipBlanks();
  if (!c.Eat('=')) return std::nullopt;
  c.SkipBlanks();
  if (c.EatWord("dword:")) {
    DWORD x = 0;
    // Exactly eight hex digits, most significant first; a non-digit or the line end before eight
    // fails. The value is stored low byte first, so dword:00000064 gives bytes 64 00 00 00.
    for (int k = 0; k < 8; ++k) {
      const int d = Cursor::HexDigit(c.Peek());
      if (d < 0 || !c.Eat(c.Peek())) return std::nullopt;
      x = x * 16 + static_cast<DWORD>(d);
    }
    v.type = kTypeDword;
    for (int k = 0; k < 4; ++k) v.data.push_back(static_cast<std::uint8_t>(x >> (8 * k)));
  } else if (c.EatWord("binary:")) {
    auto bytes = c.HexBytes();
    if (!bytes) return std::nullopt;
    v.type = kTypeBinary;
    v.data = std::move(*bytes);
  } else if (c.EatWord("sz:")) {
    auto text = c.Quoted();
    if (!text) return std::nullopt;
    // The text form leaves out the terminating NUL unit, so it is added back here. Each unit is
    // stored low byte first.
    text->push_back(u'\0');
    v.type = kTypeSz;
    for (char16_t u : *text) {
      v.data.push_back(static_cast<std::uint8_t>(u & 0xFF));
      v.data.push_back(static_cast<std::uint8_t>(u >> 8));
    }
  } else if (c.EatWord("hex(")) {
    auto type = c.Decimal();
    // The number in hex(...) is decimal and may be any 32-bit type. Data that fits no special
    // form, such as a 2-byte DWORD, is written and read this way.
    if (!type || !c.Eat(')') || !c.Eat(':')) return std::nullopt;
    auto bytes = c.HexBytes();
    if (!bytes) return std::nullopt;
    v.type = *type;
    v.data = std::move(*bytes);
  } else {
    return std::nullopt;
  }
  c.SkipBlanks();
  // Any text left after the data rejects the line.
  if (!c.AtEnd()) return std::nullopt;
  return v;
}

}  // namespace

std::u16string FoldName(std::u16string_view name) {
  std::u16string out(name);
  for (char16_t& c : out) c = Fold(c);
  return out;
}

// Compares unit by unit and folds only units that differ. The lengths must match first, because
// Fold never changes the length.
bool NamesEqual(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

std::u16string CanonicalKeyPath(std::u16string_view path) {
  std::u16string out;
  std::size_t i = 0;
  // Splits on backslashes and keeps only non-empty parts. For example "\\a\\\\b\\" splits into "",
  // "a", "", "b", "" and yields "a\\b".
  while (i <= path.size()) {
    std::size_t end = path.find(u'\\', i);
    if (end == std::u16string_view::npos) end = path.size();
    if (end > i) {
      if (!out.empty()) out.push_back(u'\\');
      out.append(path.substr(i, end - i));
    }
    i = end + 1;
  }
  return out;
}

std::u16string JoinKeyPath(std::u16string_view parent, std::u16string_view child) {
  // Always inserts a separator, and CanonicalKeyPath drops it again when either side is empty.
  std::u16string joined(parent);
  joined.push_back(u'\\');
  joined.append(child);
  return CanonicalKeyPath(joined);
}

Key* Store::FindKey(std::u16string_view path) {
  auto it = byPath_.find(FoldName(path));
  // The pointer is into keys_, so a later EnsureKey that grows the vector invalidates it.
  return it == byPath_.end() ? nullptr : &keys_[it->second];
}

const Key* Store::FindKey(std::u16string_view path) const { return const_cast<Store*>(this)->FindKey(path); }

bool Store::KeyExists(std::u16string_view path) const {
  // The empty path is the root and always exists. Otherwise a key exists implicitly when a stored
  // folded path starts with its folded path plus a backslash, so "A" exists when "a\\b" is stored.
  // This scans every key.
  if (path.empty() || FindKey(path)) return true;
  const std::u16string prefix = FoldName(path) + u'\\';
  for (const auto& [folded, index] : byPath_)
    if (folded.size() > prefix.size() && folded.compare(0, prefix.size(), prefix) == 0) return true;
  return false;
}

Key& Store::EnsureKey(std::u16string_view path, bool* created) {
  if (Key* k = FindKey(path)) {
    if (created) *created = false;
    return *k;
  }
  // A key that existed only implicitly, through a stored key below it, reports false here.
  if (created) *created = !KeyExists(path);
  // The path is stored as given. FindKey folds but does not canonicalize, so the path must already
  // be canonical to be found again.
  byPath_.emplace(FoldName(path), keys_.size());
  keys_.push_back(Key{std::u16string(path), {}, {}});
  return keys_.back();
}

const Value* Store::FindValue(std::u16string_view path, std::u16string_view name) const {
  const Key* k = FindKey(path);
  if (!k) return nullptr;
  auto it = k->byName.find(FoldName(name));
  return it == k->byName.end() ? nullptr : &k->values[it->second];
}

void Store::SetValue(std::u16string_view path, std::u16string_view name, DWORD type, const std::uint8_t* data,
                     std::size_t size) {
  Key& k = EnsureKey(path);
  std::vector<std::uint8_t> bytes(data, data + size);
  std::u16string folded = FoldName(name);
  auto it = k.byName.find(folded);
  if (it != k.byName.end()) {
    // The name keeps the spelling it was first stored with, as on Win32.
    k.values[it->second].type = type;
    k.values[it->second].data = std::move(bytes);
    return;
  }
  k.byName.emplace(std::move(folded), k.values.size());
  k.values.push_back(Value{std::u16string(name), type, std::move(bytes)});
}

bool Store::DeleteValue(std::u16string_view path, std::u16string_view name) {
  Key* k = FindKey(path);
  if (!k) return false;
  auto it = k->byName.find(FoldName(name));
  if (it == k->byName.end()) return false;
  const std::size_t index = it->second;
  k->values.erase(k->values.begin() + static_cast<std::ptrdiff_t>(index));
  k->byName.erase(it);
  // Erasing shifts the later values down by one, so their indexes in byName drop by one to stay in
  // step. Removing index 1 of three moves index 2 to 1.
  for (auto& [folded, i] : k->byName)
    if (i > index) --i;
  return true;
}

std::optional<Store> Parse(std::string_view text) {
  // The whole text is checked as UTF-8 first, so Cursor and Utf8ToUtf16 only ever see valid input.
  if (text.size() > kMaxFileBytes || !ValidUtf8(text)) return std::nullopt;
  Store store;
  std::optional<std::u16string> section;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    // Accepts CRLF line ends as well as LF.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    Cursor c(line);
    c.SkipBlanks();
    if (c.AtEnd() || c.Peek() == ';' || c.Peek() == '#') continue;
    if (c.Eat('[')) {
      auto path = c.Quoted();
      if (!path || !c.Eat(']')) return std::nullopt;
      c.SkipBlanks();
      if (!c.AtEnd()) return std::nullopt;
      // A repeated section finds the existing key through EnsureKey, so its values join that key.
      // A repeated value name replaces the earlier value.
      section = CanonicalKeyPath(*path);
      store.EnsureKey(*section);
      continue;
    }
    // A value line before any section has no key to belong to.
    if (!section) return std::nullopt;
    auto value = ParseValueLine(c);
    if (!value) return std::nullopt;
    store.SetValue(*section, value->name, value->type, value->data.data(), value->data.size());
  }
  return store;
}

std::string Serialize(const Store& store) {
  // Parse skips this first line as a comment.
  std::string out = "; Sceneweaver settings: one [\"key\"] section per key, values as \"name\" = type:data\n";
  for (const Key& k : store.keys()) {
    out.push_back('\n');
    out.push_back('[');
    AppendQuoted(out, k.path);
    out += "]\n";
    for (const Value& v : k.values) {
      AppendQuoted(out, v.name);
      out += " = ";
      const std::size_t n = v.data.size();
      // Only exactly four bytes use dword:; a REG_DWORD of any other size is written as hex(4).
      if (v.type == kTypeDword && n == 4) {
        char buf[16];
        const DWORD x = DWORD{v.data[0]} | (DWORD{v.data[1]} << 8) | (DWORD{v.data[2]} << 16) | (DWORD{v.data[3]} << 24);
        std::snprintf(buf, sizeof buf, "dword:%08x", static_cast<unsigned>(x));
        out += buf;
      } else if (v.type == kTypeBinary) {
        out += "binary:";
        AppendHexBytes(out, v.data);
      } else if (v.type == kTypeSz && n >= 2 && n % 2 == 0 && v.data[n - 2] == 0 && v.data[n - 1] == 0) {
        std::u16string units;
        for (std::size_t i = 0; i + 2 < n; i += 2) units.push_back(static_cast<char16_t>(v.data[i] | (v.data[i + 1] << 8)));
        out += "sz:";
        AppendQuoted(out, units);
      } else {
        out += "hex(" + std::to_string(v.type) + "):";
        AppendHexBytes(out, v.data);
      }
      out.push_back('\n');
    }
  }
  return out;
}

}  // namespace registry_store
