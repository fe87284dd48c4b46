#pragma once

#include <cstdint>
#include <vector>

namespace pendra::platform {

// Makes the system's network sockets usable by this process, for as long as it runs; whether
// that succeeded. Only Windows needs this; elsewhere sockets are always usable.
[[nodiscard]] bool startSockets();

// Whether the system lists a process's sockets (openSockets()), so that they can be cut off.
bool listsSockets();

// The sockets this process has open, so that the ones a library call opened can be told
// from those before it. Empty where the system does not list them (Windows): there only the
// database drivers' own time limits apply.
std::vector<std::intptr_t> openSockets();

// Shuts the connections of these sockets down without closing them: a call that waits on one
// for an answer that will not come returns with an error, and the library that owns the
// socket still closes it itself.
void cutOffSockets(const std::vector<std::intptr_t>& sockets);

}  // namespace pendra::platform
