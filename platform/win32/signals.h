// SIGTERM, SIGINT and SIGHUP end the saver through its windows' own end paths: the
// message queue destroys embedded windows and tells top-level ones of a suspend. A second
// signal, while the first is still being handled, ends the process at once.
#pragma once

// Installs the handlers (once; done when the first window is made).
void InstallTerminationSignalHandlers();
// True once for each signal received since the last call.
bool TakeTerminationRequest();
