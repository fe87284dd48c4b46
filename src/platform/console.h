#pragma once

namespace pendra::platform {

// Whether standard input, or standard error, is a terminal a user types at and reads.
bool inputIsTerminal();
bool errorIsTerminal();

// For a run without a window: standard input, output and error that lead nowhere are taken
// from the console the program was started from. A window program on Windows starts without
// them; elsewhere the streams are always there and nothing changes.
void useStartingConsole();

}  // namespace pendra::platform
