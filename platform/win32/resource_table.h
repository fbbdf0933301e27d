// The program's own resources: a table of typed, numbered byte blocks that the
// resource compiler embeds into an executable at build time. An executable that links
// a generated table registers it before main(); a test may install a table of its own.
#pragma once

#include <cstddef>

#include "platform/win32/wintypes.h"

// One resource: its type (a name such as u"DDS", or an integer type such as RT_RCDATA
// when typeName is null), its integer id and its bytes. A resource handle (HRSRC) of
// this layer points at one of these records, which live as long as the process.
struct ResourceEntry {
  const char16_t* typeName;
  WORD typeId;
  WORD id;
  const BYTE* data;
  DWORD size;
};

struct ProgramResourceTable {
  const ResourceEntry* entries;
  std::size_t count;
};

// Called by a generated table before main(): the table the executable embeds.
void RegisterEmbeddedProgramResources(const ProgramResourceTable* table);

// Test hook: answers for the program's resources with table instead of the embedded
// one (null restores the embedded table). Returns the table installed before.
const ProgramResourceTable* SetProgramResources(const ProgramResourceTable* table);

// The table that answers now: the installed one, else the embedded one, else an empty
// table (never null).
const ProgramResourceTable& CurrentProgramResources();

// Lets the pages that hold the embedded table's bytes leave the process's resident memory
// (once they have been read, such as after a scene load). They are read-only pages of the
// executable file: read again, they come back from it unchanged.
void ReleaseEmbeddedResourcePages();

// True when entry has the type: a named type matches a name without regard to ASCII
// case, an integer type matches its number. Type text of the "#<number>" form names an
// integer type.
bool ResourceTypeMatches(const ResourceEntry& entry, LPCWSTR type);

// The first entry of table with the type and id, or null.
const ResourceEntry* FindResourceEntry(const ProgramResourceTable& table, LPCWSTR type, WORD id);

// Reads a name or type argument given as MAKEINTRESOURCE(n) or as "#n" text into n.
// False for any other text.
bool ResourceIntegerFromName(LPCWSTR name, WORD* value);
