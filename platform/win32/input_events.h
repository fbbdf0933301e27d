// Turning SDL events into window messages.
#pragma once

#include <SDL2/SDL.h>

#include "platform/win32/winuser.h"

// The virtual-key code of a key (VK_NONE_MAPPED when it has none).
WPARAM VirtualKeyFromSdl(SDL_Keycode key, SDL_Scancode scancode);
// WM_SYSKEYDOWN for F10 and for keys pressed with Alt but without Ctrl (AltGr counts as
// Ctrl+Alt, so its keys are plain); WM_KEYDOWN otherwise. Releases likewise.
UINT KeyMessageFor(SDL_Keycode key, Uint16 modifiers, bool pressed);

// Posts the messages of one SDL event (nothing for events of other windows).
void TranslateSdlEvent(const SDL_Event& event);
// After a batch of events: WM_ACTIVATEAPP(FALSE), once, when the focus has left every
// window of ours and none regained it within a short grace time (focus moving between
// our windows is not a deactivation).
void FinishEventBatch();
