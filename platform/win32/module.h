// Resource modules: named, data-only archives of resources that the program loads by
// name ("common_res.dll"). A module is never executed; its archive (module_archive.h)
// is read once, checked, and kept for the life of the process.
//
// A module name resolves to an archive file: the text after the last '\\' or '/', with
// a ".dll" extension dropped, plus our extension (".swmod"), matched without regard to
// ASCII case. The directories searched, in order: each of SCENEWEAVER_MODULES
// (colon-separated), the executable's own directory, the installed data directory. The
// first file found is the module; a damaged one counts as missing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/win32/resource_table.h"
#include "platform/win32/wintypes.h"

// Loads the named module. Null for a name that resolves to no archive (for example
// "MPR.DLL"), for an empty name, ".", "..", or a damaged archive. A module loaded once
// is kept for the process and returned again; a failure is tried again next time.
HMODULE LoadLibraryW(LPCWSTR lpLibFileName);
// Modules stay loaded for the process (their resources stay valid); TRUE for a handle of
// ours, FALSE otherwise.
BOOL FreeLibrary(HMODULE hLibModule);
// Null name: the program itself. Otherwise the module when it is already loaded, else
// null (nothing is loaded).
HMODULE GetModuleHandleW(LPCWSTR lpModuleName);
// The executable's path for null or the program's handle, the archive's path for a
// module. Copies at most nSize - 1 units and a NUL; returns the units copied, nSize
// when the path was cut short, and 0 for an unknown handle.
DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);
// Modules hold no code: always null.
FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName);

// --- Layer helpers (not Win32 calls) ---

// LoadLibraryW for a module that the program's data names (a scene's resource module):
// a name ending in ".dll" whose archive is in none of the directories searched is said
// once on standard error, with the directories. Other names (files that fall back to the
// program's own resources) are loaded quietly. The caller goes on without the module.
HMODULE LoadLibraryReportingMissing(LPCWSTR lpLibFileName);
// True for null and for GetModuleHandleW(nullptr): both stand for the program.
bool IsProgramModule(HMODULE module);
// The resource of a loaded module, or null (also for a handle that is not ours).
const ResourceEntry* FindModuleResource(HMODULE module, LPCWSTR type, WORD id);

// The lower-case archive file stem a module name resolves to ("common_res.dll" ->
// "common_res"), or nothing for a name that can name no module.
std::optional<std::string> ModuleArchiveStem(LPCWSTR name);
// The directories searched for module archives, in order: those of SCENEWEAVER_MODULES,
// the program's own directory, the data directory beside the program's tree (an installed
// tree, wherever it is), the configured data directory.
std::vector<std::string> ModuleSearchDirectories();
// Test hook: forgets which modules were loaded, so the next LoadLibraryW searches
// again. Handles given out before stay valid.
void ForgetLoadedModules();
