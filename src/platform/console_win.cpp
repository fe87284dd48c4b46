#include "platform/console.h"

#include <io.h>
#include <cstdio>

namespace pendra::platform {

bool inputIsTerminal() {
    return ::_isatty(::_fileno(stdin)) != 0;
}

bool errorIsTerminal() {
    return ::_isatty(::_fileno(stderr)) != 0;
}

}  // namespace pendra::platform
