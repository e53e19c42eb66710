#pragma once

// The exclusive-use flag (TIOCEXCL) a line sets on its terminal, so that no other program opens it
// while a command runs. The flag belongs to the terminal, not to the descriptor: on a pseudo-terminal
// it outlives the close while the far end stays open, and then refuses every later open but root's.
// So each descriptor taken here is cleared when its line closes, and a signal that ends the process
// (SIGTERM, SIGHUP, SIGPIPE, a crash) clears every one still held before the process goes.
namespace ExclusiveUse {

// Sets the flag and keeps fd for release; false when the flag cannot be set.
bool take(int fd);
// Clears the flag on fd, if it was taken here; call before closing fd.
void release(int fd);
// Clears every flag still taken; safe in a signal handler.
void releaseAll();
// For each ending signal whose action is still the default: clear every flag, then end as the signal
// would have. A program that handles a signal itself keeps its handler.
void releaseOnEndingSignals();

} // namespace ExclusiveUse
