#include "document/EffectSeam.h"

namespace {
const EffectHooks* installed = nullptr;
}

const EffectHooks* SetEffectHooks(const EffectHooks* hooks) {
  const EffectHooks* before = installed;
  installed = hooks;
  return before;
}

const EffectHooks* CurrentEffectHooks() { return installed; }

void EffectRef::Reset() {
  if (p_ && installed && installed->release) installed->release(p_);
  p_ = nullptr;
}

void EffectRef::AddRef() {
  if (p_ && installed && installed->addRef) installed->addRef(p_);
}
