/*
 * Ends through std::_Exit, which runs no exit handlers or destructors.
 */
#include "platform/process_end.h"

#include <cstdlib>

namespace pendra::platform {

void endThisProcessAtOnce(int exitCode) {
    std::_Exit(exitCode);
}

}  // namespace pendra::platform
