// Writers of the application's values in the settings store (the readers are in
// AppSettings.h). Each opens the application key, creating it when missing.
#pragma once

void WriteSoundVolume(int volume);
void WriteSoundBalance(int balance);
void WriteMuteSound(int mute);
void WritePicturePosition(int position);

// Stores a picture position (0 Stretch, 1 Fit, 2 Fill) and makes it the one
// GetPicturePosition gives; a value outside 0..2 is refused.
bool SetPicturePosition(int position);
