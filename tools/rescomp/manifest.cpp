#include "tools/rescomp/manifest.h"

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "platform/win32/module_archive.h"

namespace rescomp {
namespace {

const std::map<std::string, std::uint16_t> kIntegerTypes = {
    {"ICON", 3}, {"DIALOG", 5}, {"STRING", 6}, {"RCDATA", 10}, {"GROUP_ICON", 14}};

bool ParseNumber(const std::string& s, std::uint32_t* out) {
  if (s.empty() || s.size() > 5) return false;
  std::uint32_t n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<std::uint32_t>(c - '0');
  }
  *out = n;
  return true;
}

bool ParseType(const std::string& token, ManifestEntry* e) {
  if (auto it = kIntegerTypes.find(token); it != kIntegerTypes.end()) {
    e->typeId = it->second;
    return true;
  }
  if (token[0] == '#') {
    std::uint32_t n = 0;
    if (!ParseNumber(token.substr(1), &n) || n == 0 || n > 0xFFFF) return false;
    e->typeId = static_cast<std::uint16_t>(n);
    return true;
  }
  if (!module_archive::IsValidTypeName(token)) return false;
  e->typeName = token;
  return true;
}

// Inline text: a quoted string that ends the line.
bool ParseQuoted(const std::string& rest, std::string* out, std::string* why) {
  if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"') {
    *why = "inline text must be one quoted string";
    return false;
  }
  for (size_t i = 1; i + 1 < rest.size(); ++i) {
    char c = rest[i];
    if (c == '"') {
      *why = "unescaped '\"' inside inline text";
      return false;
    }
    if (c == '\\') {
      if (i + 2 >= rest.size()) {
        *why = "'\\' at the end of inline text";
        return false;
      }
      switch (rest[++i]) {
        case 'n': c = '\n'; break;
        case 't': c = '\t'; break;
        case '"': c = '"'; break;
        case '\\': c = '\\'; break;
        default: *why = "unknown escape in inline text"; return false;
      }
    }
    out->push_back(c);
  }
  return true;
}

// Replaces every ${NAME} in a file path with the environment variable NAME (the build
// passes where generated files live this way).
bool ExpandVariables(std::string* path, std::string* why) {
  for (size_t at = path->find("${"); at != std::string::npos; at = path->find("${", at)) {
    const size_t close = path->find('}', at + 2);
    if (close == std::string::npos) {
      *why = "unterminated ${ in file path";
      return false;
    }
    const std::string name = path->substr(at + 2, close - at - 2);
    const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
    if (!value || !*value) {
      *why = "${" + name + "} in file path is not set";
      return false;
    }
    path->replace(at, close - at + 1, value);
    at += std::string(value).size();
  }
  return true;
}

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

}  // namespace

std::optional<std::vector<ManifestEntry>> ParseManifest(const std::string& text, const std::string& baseDir,
                                                        std::string* error) {
  std::vector<ManifestEntry> entries;
  std::set<std::pair<std::string, std::uint32_t>> seen;
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    const std::string line = Trim(raw);
    if (line.empty() || (line[0] == '#' && (line.size() == 1 || line[1] < '0' || line[1] > '9'))) continue;
    auto fail = [&](const std::string& why) {
      *error = "line " + std::to_string(lineNo) + ": " + why;
      return std::nullopt;
    };
    std::istringstream fields(line);
    std::string type, id;
    fields >> type >> id;
    std::string rest;
    std::getline(fields, rest);
    rest = Trim(rest);
    ManifestEntry e;
    e.line = lineNo;
    if (!ParseType(type, &e)) return fail("bad resource type '" + type + "'");
    std::uint32_t n = 0;
    if (!ParseNumber(id, &n) || n == 0 || n > 0xFFFF) return fail("bad resource id '" + id + "' (1..65535)");
    e.id = static_cast<std::uint16_t>(n);
    if (rest.empty()) return fail("missing file or quoted text");
    if (rest[0] == '"') {
      std::string why;
      if (!ParseQuoted(rest, &e.text, &why)) return fail(why);
    } else {
      std::string path = rest, why;
      if (!ExpandVariables(&path, &why)) return fail(why);
      e.file = path[0] == '/' ? path : baseDir + "/" + path;
    }
    std::string key = e.typeName.empty() ? "#" + std::to_string(e.typeId) : e.typeName;
    for (char& c : key)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (!seen.insert({key, e.id}).second) return fail(type + " " + id + " appears twice");
    entries.push_back(std::move(e));
  }
  return entries;
}

}  // namespace rescomp
