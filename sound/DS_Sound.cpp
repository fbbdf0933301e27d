/*
 * Forwards slide events to the owned sound description: construction loads and starts it,
 * activation loops or stops it, and a trigger plays it once.
 */
#include "sound/DS_Sound.h"

#include "sound/DS_Sound_Ctrl.h"

DS_Sound::DS_Sound(DS_Sound_Ctrl* clone) : DS_ABObj(clone), sound(clone) {
  if (sound) sound->LoadAndStart();
}

void DS_Sound::Update(float t) {
  if (enabled && sound) sound->Update(t);
}

void DS_Sound::SetActive(bool on) {
  if (sound) {
    if (on) sound->PlayLooped();
    else sound->Stop();
  }
  enabled = on ? 1 : 0;
}

void DS_Sound::Trigger(int) {
  if (sound) sound->PlayOnce();
}
