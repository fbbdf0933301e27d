/*
 * Keeps which resource table answers for the program and looks resources up in it. The embedded
 * table, registered before main, and an installed table, set by a test, are held in atomics, and
 * CurrentProgramResources prefers the installed one, then the embedded one, then an empty table. A
 * lookup walks a table from its start, matching the integer id and the type. Type text given as
 * MAKEINTRESOURCE or "#n" is read as an integer type, and other text is compared against named
 * types with ASCII case folded.
 */
#include "platform/win32/resource_table.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace {

// Plain pointers with constant initialisation: a table registered by another static
// initialiser is never lost to the order in which initialisers run.
std::atomic<const ProgramResourceTable*> g_embedded{nullptr};
std::atomic<const ProgramResourceTable*> g_installed{nullptr};
// Returned by reference when no table is set, so callers never get null; its count of 0 makes
// every lookup find nothing.
constexpr ProgramResourceTable kEmpty{nullptr, 0};

// Only a to z are folded, e.g. 'a' (0x61) minus 32 gives 'A' (0x41); other units, including
// non-ASCII letters, must match exactly.
char16_t FoldAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

}  // namespace

void RegisterEmbeddedProgramResources(const ProgramResourceTable* table) { g_embedded.store(table); }

const ProgramResourceTable* SetProgramResources(const ProgramResourceTable* table) {
  // The previous table is returned so that a test can restore it by passing it back.
  return g_installed.exchange(table);
}

const ProgramResourceTable& CurrentProgramResources() {
  if (const ProgramResourceTable* t = g_installed.load()) return *t;
  if (const ProgramResourceTable* t = g_embedded.load()) return *t;
  return kEmpty;
}

void ReleaseEmbeddedResourcePages() {
  const ProgramResourceTable* table = g_embedded.load();
  if (!table || table->count == 0) return;
  // The resource compiler places every block of the table, one after another, in the
  // read-only data of the executable.
  std::uintptr_t begin = UINTPTR_MAX, end = 0;
  // Blocks with no data or no bytes are skipped; if every block is skipped, begin stays above end
  // and nothing is released.
  for (std::size_t i = 0; i < table->count; ++i) {
    const ResourceEntry& e = table->entries[i];
    if (!e.data || e.size == 0) continue;
    begin = std::min(begin, reinterpret_cast<std::uintptr_t>(e.data));
    end = std::max(end, reinterpret_cast<std::uintptr_t>(e.data) + e.size);
  }
  const long page = sysconf(_SC_PAGESIZE);
  if (page <= 0 || begin >= end) return;
  const auto size = static_cast<std::uintptr_t>(page);
  // Only whole pages inside the blocks.
  begin = (begin + size - 1) / size * size;
  end = end / size * size;
  // With 4096-byte pages, begin 0x1010 rounds up to 0x2000 and end 0x5100 rounds down to 0x5000,
  // so 0x3000 bytes are released. Pages that the blocks cover only in part stay.
  if (begin < end) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

bool ResourceIntegerFromName(LPCWSTR name, WORD* value) {
  // A pointer whose value fits in 16 bits carries the id itself in its low word.
  if (IS_INTRESOURCE(name)) {
    *value = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
    return true;
  }
  // A bare "#" is rejected. Leading zeros are accepted, so "#0042" reads as 42.
  if (name[0] != u'#' || name[1] == 0) return false;
  DWORD n = 0;
  for (LPCWSTR p = name + 1; *p; ++p) {
    if (*p < u'0' || *p > u'9') return false;
    n = n * 10 + static_cast<DWORD>(*p - u'0');
    // Checked after each digit, so "#65536" fails at its last digit before n can overflow.
    if (n > 0xFFFF) return false;
  }
  *value = static_cast<WORD>(n);
  return true;
}

bool ResourceTypeMatches(const ResourceEntry& entry, LPCWSTR type) {
  if (!type) return false;
  WORD typeId = 0;
  // An integer type never matches a named entry, even one whose name is made of digits.
  if (ResourceIntegerFromName(type, &typeId)) return !entry.typeName && entry.typeId == typeId;
  if (!entry.typeName) return false;
  LPCWSTR a = entry.typeName;
  LPCWSTR b = type;
  for (; *a && *b; ++a, ++b)
    if (FoldAscii(*a) != FoldAscii(*b)) return false;
  // Both strings must end together, so "DD" does not match "DDS".
  return *a == 0 && *b == 0;
}

const ResourceEntry* FindResourceEntry(const ProgramResourceTable& table, LPCWSTR type, WORD id) {
  for (std::size_t i = 0; i < table.count; ++i)
    if (table.entries[i].id == id && ResourceTypeMatches(table.entries[i], type)) return &table.entries[i];
  return nullptr;
}
