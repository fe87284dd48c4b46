#pragma once

#include <QString>

// The machine the tests of the Windows build run on: a Wine prefix made for the test run,
// with one Windows folder and one registry for all tests, which therefore run one at a time.
namespace pendra::test::wine {

// Removes the suite's settings from the Windows folder and the registry.
void clearSuiteSettings();
// Removes the machine's values that tests set, so that a test begins without them as on a new
// sandbox elsewhere: the program folder, the common desktop and start menu, the search path.
// The prefix's own values are kept aside the first time.
void clearMachineValues();
// Puts those values of the machine back as the prefix had them.
void restoreMachineValues();
// Where Wine keeps a Windows path on the host, for the host's ODBC driver manager.
QString hostPath(const QString& windowsPath);
// The host folder with the test run's ODBC configuration and demo databases, as a Windows path.
QString runFolder();

}  // namespace pendra::test::wine
