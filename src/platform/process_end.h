#pragma once

namespace pendra::platform {

// Ends this process at once, with no destructor, exit handler or library clean-up run: another
// thread may be in the middle of anything, also holding a lock that a clean-up would wait for.
[[noreturn]] void endThisProcessAtOnce(int exitCode);

}  // namespace pendra::platform
