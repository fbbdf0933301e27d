/*
 * Implements a subset of the Win32 registry calls over a per-user store in registry_store. It adds
 * a read-only classes root holding one key whose default value opens URLs with xdg-open.
 * HKEY_CURRENT_USER and HKEY_CLASSES_ROOT are fixed roots; every other HKEY is a heap OpenKey
 * recorded in g_handles. Resolve copies one out under the mutex, so a call works on its copy even
 * if the handle is closed meanwhile. Reads go through LoadStore, and changes go through
 * UpdateStore with a callback that reports via *write whether anything changed.
 */
#include "platform/win32/registry.h"

#include <cstring>
#include <mutex>
#include <string>
#include <unordered_set>

#include "platform/win32/registry_file.h"
#include "platform/win32/registry_store.h"

namespace {

// The one key of the read-only classes root and its default value.
constexpr std::u16string_view kBrowserCommandKey = u"http\\shell\\open\\command";
// The value is 13 characters; stored with its terminating NUL as UTF-16 it is 28 bytes.
constexpr std::u16string_view kBrowserCommand = u"xdg-open \"%1\"";

// Asking for either of these rights on the classes root is refused.
constexpr REGSAM kWriteAccess = KEY_SET_VALUE | KEY_CREATE_SUB_KEY;

// What an HKEY stands for: which root, the full key path below it, and the access it was opened
// with, which the value calls check.
struct OpenKey {
  bool classesRoot;
  std::u16string path;  // canonical
  REGSAM access;
};

std::mutex g_handlesMutex;
// Every open key handle. Membership is how Resolve tells a live handle from a closed or foreign
// one.
std::unordered_set<OpenKey*> g_handles;

// What a handle stands for; false for a handle that is not open.
bool Resolve(HKEY key, OpenKey* out) {
  if (key == HKEY_CURRENT_USER) {
    *out = {false, u"", KEY_ALL_ACCESS};
    return true;
  }
  if (key == HKEY_CLASSES_ROOT) {
    *out = {true, u"", KEY_READ};
    return true;
  }
  std::lock_guard lock(g_handlesMutex);
  auto* open = reinterpret_cast<OpenKey*>(key);
  // The pointer is dereferenced only after it is found in the set, so a closed or random handle
  // gives false instead of being read.
  if (!g_handles.count(open)) return false;
  *out = *open;
  return true;
}

HKEY NewHandle(OpenKey key) {
  // Allocated outside the lock, since only the insert needs it; RegCloseKey frees it.
  auto* open = new OpenKey(std::move(key));
  std::lock_guard lock(g_handlesMutex);
  g_handles.insert(open);
  return reinterpret_cast<HKEY>(open);
}

bool ClassesRootKeyExists(std::u16string_view path) {
  // The root itself and each ancestor of the browser command key exist. "http" and "http\shell"
  // do, but "htt" does not, because the key's next character is 'p', not a backslash.
  if (path.empty()) return true;
  if (path.size() > kBrowserCommandKey.size()) return false;
  if (!registry_store::NamesEqual(path, kBrowserCommandKey.substr(0, path.size()))) return false;
  return path.size() == kBrowserCommandKey.size() || kBrowserCommandKey[path.size()] == u'\\';
}

std::u16string_view NameOf(LPCWSTR name) { return name ? std::u16string_view(name) : std::u16string_view(); }

}  // namespace

LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  OpenKey base;
  if (!Resolve(hKey, &base)) return ERROR_INVALID_HANDLE;
  // Joined below the base's path, so a handle opened from another handle carries the full path.
  const std::u16string path = registry_store::JoinKeyPath(base.path, NameOf(lpSubKey));
  if (base.classesRoot) {
    if (!ClassesRootKeyExists(path)) return ERROR_FILE_NOT_FOUND;
    // Checked after existence, so a missing key reports not found even when write access is
    // requested.
    if (samDesired & kWriteAccess) return ERROR_ACCESS_DENIED;
  } else if (!registry_store::LoadStore().store.KeyExists(path)) {
    return ERROR_FILE_NOT_FOUND;
  }
  *phkResult = NewHandle({base.classesRoot, path, samDesired});
  return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, LPWSTR, DWORD, REGSAM samDesired,
                        LPSECURITY_ATTRIBUTES, PHKEY phkResult, LPDWORD lpdwDisposition) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  OpenKey base;
  if (!Resolve(hKey, &base)) return ERROR_INVALID_HANDLE;
  const std::u16string path = registry_store::JoinKeyPath(base.path, NameOf(lpSubKey));
  if (base.classesRoot) {
    // Nothing can be created under the classes root, so a missing key there is reported as access
    // denied rather than not found.
    if (!ClassesRootKeyExists(path) || (samDesired & kWriteAccess)) return ERROR_ACCESS_DENIED;
    if (lpdwDisposition) *lpdwDisposition = REG_OPENED_EXISTING_KEY;
    *phkResult = NewHandle({true, path, samDesired});
    return ERROR_SUCCESS;
  }
  // A key that is there opens without a change, so a store that can be read but not
  // written is still read.
  if (registry_store::LoadStore().store.KeyExists(path)) {
    if (lpdwDisposition) *lpdwDisposition = REG_OPENED_EXISTING_KEY;
    *phkResult = NewHandle({false, path, samDesired});
    return ERROR_SUCCESS;
  }
  bool created = false;
  const long result = registry_store::UpdateStore([&](registry_store::Store& store, bool* write) {
    // EnsureKey reports whether it added the key, and the store is written only in that case.
    store.EnsureKey(path, &created);
    *write = created;
    return ERROR_SUCCESS;
  });
  if (result != ERROR_SUCCESS) return result;
  if (lpdwDisposition) *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *phkResult = NewHandle({false, path, samDesired});
  return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  OpenKey key;
  if (!Resolve(hKey, &key)) return ERROR_INVALID_HANDLE;
  if (!(key.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  // A buffer without a size is refused; a size without a buffer asks for the size only.
  if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;

  DWORD type;
  std::vector<std::uint8_t> data;
  if (key.classesRoot) {
    if (!registry_store::NamesEqual(key.path, kBrowserCommandKey) || !NameOf(lpValueName).empty())
      return ERROR_FILE_NOT_FOUND;
    type = REG_SZ;
    // Serialised as little-endian UTF-16 including the terminating NUL, the form in which a REG_SZ
    // value is held.
    for (char16_t c : std::u16string(kBrowserCommand) + u'\0') {
      data.push_back(static_cast<std::uint8_t>(c & 0xFF));
      data.push_back(static_cast<std::uint8_t>(c >> 8));
    }
  } else {
    const registry_store::Loaded loaded = registry_store::LoadStore();
    const registry_store::Value* value = loaded.store.FindValue(key.path, NameOf(lpValueName));
    if (!value) return ERROR_FILE_NOT_FOUND;
    type = value->type;
    data = value->data;
  }
  if (lpType) *lpType = type;
  if (!lpcbData) return ERROR_SUCCESS;
  const DWORD size = static_cast<DWORD>(data.size());
  // A buffer that is too small fails with the needed size in *lpcbData and nothing copied. With
  // lpData null, the size is reported as success.
  if (lpData && *lpcbData < size) {
    *lpcbData = size;
    return ERROR_MORE_DATA;
  }
  if (lpData && size) std::memcpy(lpData, data.data(), size);
  *lpcbData = size;
  return ERROR_SUCCESS;
}

LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData) {
  OpenKey key;
  if (!Resolve(hKey, &key)) return ERROR_INVALID_HANDLE;
  if (key.classesRoot || !(key.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  if (!lpData && cbData) return ERROR_INVALID_PARAMETER;
  // Data larger than the whole store file may be is refused before the store is touched.
  if (cbData > registry_store::kMaxFileBytes) return ERROR_NOT_ENOUGH_MEMORY;
  return registry_store::UpdateStore([&](registry_store::Store& store, bool* write) {
    store.SetValue(key.path, NameOf(lpValueName), dwType, lpData, cbData);
    *write = true;
    return ERROR_SUCCESS;
  });
}

LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
  OpenKey key;
  if (!Resolve(hKey, &key)) return ERROR_INVALID_HANDLE;
  if (key.classesRoot || !(key.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  return registry_store::UpdateStore([&](registry_store::Store& store, bool* write) {
    *write = store.DeleteValue(key.path, NameOf(lpValueName));
    return *write ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
}

LSTATUS RegCloseKey(HKEY hKey) {
  // The fixed roots are not heap handles, so closing them does nothing.
  if (hKey == HKEY_CURRENT_USER || hKey == HKEY_CLASSES_ROOT) return ERROR_SUCCESS;
  auto* open = reinterpret_cast<OpenKey*>(hKey);
  {
    std::lock_guard lock(g_handlesMutex);
    // Erased under the lock and freed outside it; a second close of the same handle finds nothing
    // and fails.
    if (!g_handles.erase(open)) return ERROR_INVALID_HANDLE;
  }
  delete open;
  return ERROR_SUCCESS;
}
