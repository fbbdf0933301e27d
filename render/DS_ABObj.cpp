/*
 * Default hooks of the render-object base: no-ops, false, or forwarding to the owned description,
 * which the destructor deletes.
 */
#include "render/DS_ABObj.h"

#include "document/DS_ABObj_Constructor.h"

DS_ABObj::~DS_ABObj() { delete description; }

void DS_ABObj::SetActive(bool) {}

bool DS_ABObj::NeedsSceneTexture() { return false; }

void DS_ABObj::Trigger(int) {}

bool DS_ABObj::HitTest(float, float) { return false; }

int DS_ABObj::NotifyOwner() { return description ? description->OnObjectEvent(this) : 0; }

void DS_ABObj::ActivateOwner() {
  if (description) description->OnActivate();
}
