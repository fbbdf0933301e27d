// System suspend: logind's PrepareForSleep(true) on the system bus arrives as
// WM_POWERBROADCAST(PBT_APMSUSPEND) posted to our top-level windows. The bus is reached
// without blocking; no system bus (containers, CI) simply means no notices.
#pragma once

// Connects and subscribes in the background (once; done when the first window is made).
void StartSuspendWatch();
// Runs the pending bus callbacks; called by the message queue.
void PumpSuspendWatch();
// What a PrepareForSleep signal does (starting: the system is about to sleep).
void OnPrepareForSleep(bool starting);
// True once the subscription is in place (for tests).
bool SuspendWatchSubscribed();
