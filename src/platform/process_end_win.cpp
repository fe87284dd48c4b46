#include "platform/process_end.h"

#include <windows.h>

#include <cstdlib>

namespace pendra::platform {

// The runtime's quick exit still ends through ExitProcess, which tells every library that the
// process detaches; a library whose lock the stopped thread holds would then wait for ever.
void endThisProcessAtOnce(int exitCode) {
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(exitCode));
    std::_Exit(exitCode);
}

}  // namespace pendra::platform
