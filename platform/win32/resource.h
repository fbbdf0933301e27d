// Finding and reading resources of the program or of a loaded module, and the string
// table. Resource bytes stay valid for the life of the process.
//
// The program's resources can be overlaid without a rebuild: when SCENEWEAVER_RESOURCES
// names a directory, a file <dir>/<TYPE>/<id> answers instead of the embedded resource.
// TYPE is the upper-cased type name ("DDS") or, for integer types, RCDATA, STRING, ICON,
// DIALOG, GROUP_ICON or "#<number>". A STRING resource holds UTF-8 text.
#pragma once

#include <optional>
#include <string>

#include "platform/win32/module.h"
#include "platform/win32/resource_table.h"
#include "platform/win32/wintypes.h"

// The resource of the module (null or GetModuleHandleW(nullptr): the program) with the
// integer id lpName (MAKEINTRESOURCE(id) or "#id") and the type lpType (a name such as
// u"DDS", matched without regard to case, or an integer type such as RT_RCDATA). Null
// when there is none.
HRSRC FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType);
// The size in bytes of a found resource; 0 for null.
DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo);
// The resource's bytes as a handle for LockResource; null for null.
HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo);
// The bytes of a loaded resource (read-only, valid for the process).
LPVOID LockResource(HGLOBAL hResData);

// Copies string uID of the module's string table (null: the program's) into lpBuffer:
// at most cchBufferMax - 1 units (never half of a surrogate pair) and a NUL. Returns the
// units copied; 0 and an empty text for an unknown id. Nothing is written when the
// buffer is null or cchBufferMax is 0 or less.
int LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax);

// --- Layer helpers (not Win32 calls) ---

// The directory name an overlay uses for a type, or nothing for a type that cannot name
// a directory.
std::optional<std::string> ResourceOverlayTypeName(LPCWSTR type);
