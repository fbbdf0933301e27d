/*
 * Defines the one process-wide sound settings object that the header declares extern.
 */
#include "sound/SoundSettings.h"

SoundSettings TheSoundSettings;
