// The compressed .x variants: the body after the 16-byte file header is a 32-bit total
// size followed by MSZIP blocks (16-bit uncompressed size, 16-bit compressed size, "CK"
// and a deflate stream that may refer back into the previous block's output).
#pragma once

#include <string>
#include <vector>

#include "platform/win32/wintypes.h"

namespace sw::xfile {

// Largest body we inflate; bigger declarations are treated as damaged.
constexpr size_t kMaxInflatedBytes = 64u << 20;

// Inflates `body` (the bytes after the file header) into `out`. False with a reason in
// `why` on damaged or oversized data.
bool InflateMsZip(const BYTE* body, size_t size, std::vector<BYTE>& out, std::string& why);

}  // namespace sw::xfile
