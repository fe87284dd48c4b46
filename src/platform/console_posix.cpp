/*
 * Asks isatty of the standard descriptors; with the streams always present, useStartingConsole
 * does nothing.
 */
#include "platform/console.h"

#include <unistd.h>

namespace pendra::platform {

bool inputIsTerminal() {
    return ::isatty(STDIN_FILENO) == 1;
}

bool errorIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

void useStartingConsole() {}

}  // namespace pendra::platform
