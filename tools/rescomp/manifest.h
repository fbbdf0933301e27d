// The resource manifest: one resource a line, in UTF-8.
//   # a comment: '#' not followed by a digit (blank lines are skipped too)
//   DDS 107 scene/emberleaf.kvq     a file, its path relative to the manifest
//   DDS 5 ${SW_ASSETS_DIR}/pictures/background.png
//                                   ${NAME} in a path is the environment variable NAME
//   RCDATA 63 effects/waves.fxo     integer types (in capitals): RCDATA, STRING, ICON, DIALOG,
//                                   GROUP_ICON or #<number>; any other name is a named type
//   STRING 1000 "Vivarell"          inline text (quoted; \" \\ \n \t escapes), stored as UTF-8
// Ids are 1..65535; a (type, id) pair may appear once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rescomp {

struct ManifestEntry {
  std::string typeName;      // empty for an integer type
  std::uint16_t typeId = 0;  // the integer type
  std::uint16_t id = 0;
  std::string file;          // absolute or manifest-relative path resolved; empty for inline text
  std::string text;          // inline bytes when file is empty
  int line = 0;
};

// Parses manifest text. baseDir resolves relative file paths. On error returns nothing
// and a "line N: reason" message.
std::optional<std::vector<ManifestEntry>> ParseManifest(const std::string& text, const std::string& baseDir,
                                                        std::string* error);

}  // namespace rescomp
