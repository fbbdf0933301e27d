// Filling a record from a resource module.
#include <cstring>

#include "document/DocResource.h"
#include "platform/win32/module.h"
#include "platform/win32/resource.h"

bool DocResource::LoadFromModule() {
  // A module that cannot be loaded gives a null handle, which searches our own resources.
  HMODULE module = LoadLibraryReportingMissing(this->module.c_str());
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(resourceId), u"DDS");
  if (!found) return false;
  const DWORD size = SizeofResource(module, found);
  HGLOBAL loaded = LoadResource(module, found);
  if (!loaded) return false;
  const void* bytes = LockResource(loaded);
  if (!bytes) return false;
  SetData(size, bytes);
  return true;
}
