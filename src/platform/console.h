#pragma once

namespace pendra::platform {

// Whether standard input, or standard error, is a terminal a user types at and reads.
bool inputIsTerminal();
bool errorIsTerminal();

}  // namespace pendra::platform
