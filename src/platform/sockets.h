#pragma once

namespace pendra::platform {

// Makes the system's network sockets usable by this process, for as long as it runs; whether
// that succeeded. Only Windows needs this; elsewhere sockets are always usable.
[[nodiscard]] bool startSockets();

}  // namespace pendra::platform
