#include "platform/console.h"

#include <windows.h>

#include <io.h>
#include <cstdio>

namespace pendra::platform {

namespace {

// A standard stream leads nowhere when the program was started without it: a window program
// started from a console, not redirected.
bool leadsNowhere(DWORD stream) {
    const HANDLE handle = GetStdHandle(stream);
    return handle == nullptr || handle == INVALID_HANDLE_VALUE;
}

}  // namespace

bool inputIsTerminal() {
    return ::_isatty(::_fileno(stdin)) != 0;
}

bool errorIsTerminal() {
    return ::_isatty(::_fileno(stderr)) != 0;
}

// Redirected streams stay as they are; the others are opened on the starting console, if
// there is one.
void useStartingConsole() {
    const bool input = leadsNowhere(STD_INPUT_HANDLE);
    const bool output = leadsNowhere(STD_OUTPUT_HANDLE);
    const bool error = leadsNowhere(STD_ERROR_HANDLE);
    if (!(input || output || error) || AttachConsole(ATTACH_PARENT_PROCESS) == 0) {
        return;
    }
    if (input) {
        static_cast<void>(std::freopen("CONIN$", "r", stdin));
    }
    if (output) {
        static_cast<void>(std::freopen("CONOUT$", "w", stdout));
    }
    if (error) {
        static_cast<void>(std::freopen("CONOUT$", "w", stderr));
    }
}

}  // namespace pendra::platform
