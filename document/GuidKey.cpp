/*
 * Makes keys with fresh GUIDs from CoCreateGuid, marked new.
 */
#include "document/GuidKey.h"

#include "platform/win32/guid.h"

GuidKey GuidKey::MakeNew() {
  GuidKey key;
  CoCreateGuid(&key.id);
  key.isNew = true;
  return key;
}
