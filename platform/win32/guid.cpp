/*
 * Makes random GUIDs, converts them to and from the braced text form, and manages BSTRs as malloc
 * blocks that keep a 32-bit byte length in front of the text. GUID bytes pass through a 16-byte
 * array in text order in both directions, so CoCreateGuid, StringFromGUID2 and CLSIDFromString
 * share ToTextBytes and FromTextBytes. The random source is one global function guarded by a
 * mutex; CoCreateGuid falls back to getrandom when that function is empty.
 */
#include "platform/win32/guid.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace {

std::mutex g_sourceMutex;
GuidRandomSource g_source;

bool KernelRandom(void* bytes, std::size_t n) {
  auto* p = static_cast<unsigned char*>(bytes);
  while (n > 0) {
    // Flags 0 draws from the urandom source. Short reads and EINTR are looped over until all n
    // bytes are filled.
    ssize_t got = getrandom(p, n, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += got;
    n -= static_cast<std::size_t>(got);
  }
  return true;
}

constexpr char16_t kHex[] = u"0123456789ABCDEF";

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// The 16 bytes of a GUID in text order: Data1..Data3 as numbers, Data4 as bytes.
void ToTextBytes(const GUID& g, std::uint8_t out[16]) {
  // Data1 goes out most significant byte first, so 0x12345678 becomes 12 34 56 78.
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(g.Data1 >> (24 - 8 * i));
  out[4] = static_cast<std::uint8_t>(g.Data2 >> 8), out[5] = static_cast<std::uint8_t>(g.Data2);
  out[6] = static_cast<std::uint8_t>(g.Data3 >> 8), out[7] = static_cast<std::uint8_t>(g.Data3);
  std::memcpy(out + 8, g.Data4, 8);
}

GUID FromTextBytes(const std::uint8_t b[16]) {
  GUID g;
  g.Data1 = (DWORD{b[0]} << 24) | (DWORD{b[1]} << 16) | (DWORD{b[2]} << 8) | b[3];
  g.Data2 = static_cast<WORD>((b[4] << 8) | b[5]);
  g.Data3 = static_cast<WORD>((b[6] << 8) | b[7]);
  std::memcpy(g.Data4, b + 8, 8);
  return g;
}

// Positions of the dashes in the braced text.
bool IsDashPosition(int i) { return i == 9 || i == 14 || i == 19 || i == 24; }

}  // namespace

void SetGuidRandomSourceForTesting(GuidRandomSource source) {
  std::lock_guard lock(g_sourceMutex);
  g_source = std::move(source);
}

HRESULT CoCreateGuid(GUID* pguid) {
  if (!pguid) return E_INVALIDARG;
  std::uint8_t b[16];
  bool ok;
  {
    std::lock_guard lock(g_sourceMutex);
    // The source runs while the lock is held, so a source that calls SetGuidRandomSourceForTesting
    // or CoCreateGuid would deadlock.
    ok = g_source ? g_source(b, sizeof b) : KernelRandom(b, sizeof b);
  }
  if (!ok) return E_FAIL;
  // The version and variant bits are forced after drawing, which leaves 122 random bits.
  b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  *pguid = FromTextBytes(b);
  return S_OK;
}

int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax) {
  if (!lpsz || cchMax < 39) return 0;
  std::uint8_t b[16];
  ToTextBytes(rguid, b);
  int pos = 0;
  lpsz[pos++] = u'{';
  for (int i = 0; i < 16; ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 grouping. One brace, 32 digits, 4
    // dashes, one brace and the NUL make the 39 units returned.
    if (i == 4 || i == 6 || i == 8 || i == 10) lpsz[pos++] = u'-';
    lpsz[pos++] = kHex[b[i] >> 4];
    lpsz[pos++] = kHex[b[i] & 15];
  }
  lpsz[pos++] = u'}';
  lpsz[pos++] = u'\0';
  return pos;
}

HRESULT CLSIDFromString(LPCOLESTR lpsz, CLSID* pclsid) {
  if (!pclsid) return E_INVALIDARG;
  *pclsid = GUID_NULL;
  if (!lpsz) return CO_E_CLASSSTRING;
  std::uint8_t b[16];
  int nibble = 0;
  int i = 0;
  // Each index is checked before the next one is read, so a shorter string stops at its NUL and is
  // never read past it.
  for (; i < 38; ++i) {
    const char16_t c = lpsz[i];
    if (c == u'\0') return CO_E_CLASSSTRING;
    if (i == 0) {
      if (c != u'{') return CO_E_CLASSSTRING;
    } else if (i == 37) {
      if (c != u'}') return CO_E_CLASSSTRING;
    } else if (IsDashPosition(i)) {
      if (c != u'-') return CO_E_CLASSSTRING;
    } else {
      const int v = HexValue(c);
      if (v < 0) return CO_E_CLASSSTRING;
      // Two hex digits fill one byte, high nibble first, so "C0" gives 0xC0.
      if (nibble % 2 == 0)
        b[nibble / 2] = static_cast<std::uint8_t>(v << 4);
      else
        b[nibble / 2] = static_cast<std::uint8_t>(b[nibble / 2] | v);
      ++nibble;
    }
  }
  // A 39th unit other than NUL rejects the text.
  if (lpsz[38] != u'\0') return CO_E_CLASSSTRING;
  *pclsid = FromTextBytes(b);
  return S_OK;
}

BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui) {
  // Caps ui so that both the block size and the stored byte length stay below 2^31.
  if (ui > (0x7FFFFFFFu - sizeof(std::uint32_t)) / sizeof(OLECHAR) - 1) return nullptr;
  const std::size_t bytes = sizeof(std::uint32_t) + (std::size_t{ui} + 1) * sizeof(OLECHAR);
  auto* block = static_cast<unsigned char*>(std::malloc(bytes));
  if (!block) return nullptr;
  const std::uint32_t byteLength = ui * sizeof(OLECHAR);
  std::memcpy(block, &byteLength, sizeof byteLength);
  // The caller gets a pointer just past the length field; SysFreeString and SysStringLen step back
  // by the same 4 bytes to reach it.
  auto* text = reinterpret_cast<OLECHAR*>(block + sizeof(std::uint32_t));
  if (strIn)
    std::memcpy(text, strIn, std::size_t{ui} * sizeof(OLECHAR));
  else
    std::memset(text, 0, std::size_t{ui} * sizeof(OLECHAR));
  text[ui] = u'\0';
  return text;
}

BSTR SysAllocString(const OLECHAR* psz) {
  if (!psz) return nullptr;
  std::size_t n = 0;
  while (psz[n]) ++n;
  if (n > 0x3FFFFFF0u) return nullptr;
  return SysAllocStringLen(psz, static_cast<UINT>(n));
}

void SysFreeString(BSTR bstrString) {
  if (bstrString) std::free(reinterpret_cast<unsigned char*>(bstrString) - sizeof(std::uint32_t));
}

UINT SysStringLen(BSTR pbstr) {
  if (!pbstr) return 0;
  std::uint32_t byteLength;
  std::memcpy(&byteLength, reinterpret_cast<unsigned char*>(pbstr) - sizeof(std::uint32_t), sizeof byteLength);
  return byteLength / sizeof(OLECHAR);
}

// No state is kept, so calls to this and CoUninitialize need not be paired.
HRESULT CoInitialize(LPVOID) { return S_OK; }
void CoUninitialize() {}
