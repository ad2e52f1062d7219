#pragma once
// What an interrupted velmora-render leaves: nothing. Temporaries are created through a
// registry; SIGINT and SIGTERM are taken by one thread of their own (not by a handler),
// which removes every registered temporary and ends the process with 128 + the signal.
#include <sys/types.h>

#include <string>

// Blocks SIGINT and SIGTERM in the calling thread, and so in every thread it starts from
// then on, and starts the thread that waits for them. Call once, before any other thread.
void RemoveTemporariesOnInterrupt();

// open(name, flags, mode), the name kept in the registry when the file is opened; -1 with
// errno EINTR once an interrupt is being handled, so that no file comes after the removal.
int CreateRegisteredFile(const std::string& name, int flags, mode_t mode);

// The name leaves the registry (renamed into place or removed by its owner).
void ForgetRegisteredFile(const std::string& name);
