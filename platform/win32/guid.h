// GUID services: new random identifiers, their registry text form "{8-4-4-4-12}", and the
// length-prefixed BSTR strings.
#pragma once

#include <cstddef>
#include <functional>

#include "platform/win32/com.h"
#include "platform/win32/wintypes.h"

// A new version-4 (random) GUID from the kernel's random source.
HRESULT CoCreateGuid(GUID* pguid);

// Replaces the random source of CoCreateGuid (fills n bytes, returns false on failure);
// an empty function restores the kernel's.
using GuidRandomSource = std::function<bool(void* bytes, std::size_t n)>;
void SetGuidRandomSourceForTesting(GuidRandomSource source);

// Writes "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (upper-case hex) and a NUL; returns 39,
// the units written including the NUL, or 0 (nothing written) when cchMax < 39.
int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax);

// Parses exactly the 38-unit braced form (hex digits of either case). Anything else
// gives CO_E_CLASSSTRING and GUID_NULL. A null output gives E_INVALIDARG.
HRESULT CLSIDFromString(LPCOLESTR lpsz, CLSID* pclsid);

// A BSTR holds its byte length before the text and a NUL after it. Null input gives
// null; so does running out of memory.
BSTR SysAllocString(const OLECHAR* psz);
BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui);
void SysFreeString(BSTR bstrString);
UINT SysStringLen(BSTR pbstr);

// COM needs no start-up here.
HRESULT CoInitialize(LPVOID pvReserved);
void CoUninitialize();
