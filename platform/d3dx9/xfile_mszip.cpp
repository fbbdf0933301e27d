#include "platform/d3dx9/xfile_mszip.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace sw::xfile {

namespace {

constexpr size_t kBlockBytes = 32768;  // an MSZIP block inflates to at most this
constexpr size_t kWindow = 32768;

struct Inflater {
  z_stream z{};
  bool ok = false;
  Inflater() { ok = inflateInit2(&z, -MAX_WBITS) == Z_OK; }
  ~Inflater() {
    if (ok) inflateEnd(&z);
  }
};

}  // namespace

bool InflateMsZip(const BYTE* body, size_t size, std::vector<BYTE>& out, std::string& why) {
  out.clear();
  auto fail = [&](const char* reason) {
    why = reason;
    out.clear();
    return false;
  };
  if (size < 4) return fail("compressed body too short");
  DWORD declared = 0;
  std::memcpy(&declared, body, 4);
  // The declared size counts the 16-byte file header too.
  const size_t limit = std::min<size_t>(declared, kMaxInflatedBytes);
  Inflater inf;
  if (!inf.ok) return fail("zlib could not start");
  size_t pos = 4;
  while (pos < size) {
    if (size - pos < 4) return fail("truncated block header");
    const size_t plain = body[pos] | body[pos + 1] << 8;
    const size_t packed = body[pos + 2] | body[pos + 3] << 8;
    pos += 4;
    if (plain == 0 || plain > kBlockBytes) return fail("bad block size");
    if (packed < 3 || packed > size - pos) return fail("block runs past the end");
    if (body[pos] != 'C' || body[pos + 1] != 'K') return fail("block without its signature");
    // The compressed size normally counts the "CK" signature; writers that leave it out
    // are read too: the deflate stream may then run two bytes past the stated size.
    if (out.size() + plain > limit) return fail("more data than the declared size");

    if (inflateReset(&inf.z) != Z_OK) return fail("zlib reset failed");
    if (!out.empty()) {
      const size_t dict = std::min(out.size(), kWindow);
      if (inflateSetDictionary(&inf.z, out.data() + out.size() - dict, static_cast<uInt>(dict)) != Z_OK)
        return fail("zlib dictionary failed");
    }
    const size_t start = out.size();
    out.resize(start + plain);
    const size_t available = std::min(packed, size - pos - 2);
    inf.z.next_in = const_cast<Bytef*>(body + pos + 2);
    inf.z.avail_in = static_cast<uInt>(available);
    inf.z.next_out = out.data() + start;
    inf.z.avail_out = static_cast<uInt>(plain);
    const int rc = inflate(&inf.z, Z_FINISH);
    if (rc != Z_STREAM_END || inf.z.avail_out != 0) return fail("damaged deflate block");
    const size_t used = available - inf.z.avail_in;
    if (used <= packed - 2) pos += packed;
    else pos += packed + 2;
  }
  if (out.empty()) return fail("no compressed blocks");
  return true;
}

}  // namespace sw::xfile
