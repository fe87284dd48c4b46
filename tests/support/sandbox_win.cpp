/*
 * Uses the machine's own Windows folder instead of one in the sandbox, clearing the suite's
 * settings and machine values on entry and restoring the machine values on exit.
 */
#include "support/sandbox.h"

#include "platform/system_folders.h"
#include "support/wine_machine.h"

#include <windows.h>

#include <stdexcept>

namespace pendra::test {

Sandbox::Sandbox() {
    if (!dir_.isValid()) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    wine::clearSuiteSettings();
    wine::clearMachineValues();
}

Sandbox::~Sandbox() {
    wine::clearSuiteSettings();
    wine::restoreMachineValues();
}

QString Sandbox::windowsFolder() const {
    return platform::getWindowsDirectory(MAX_PATH);
}

}  // namespace pendra::test
