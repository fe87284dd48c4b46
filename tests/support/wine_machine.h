#pragma once

#include <QString>

// The machine the tests of the Windows build run on: a Wine prefix made for the test run,
// with one Windows folder and one registry for all tests, which therefore run one at a time.
namespace pendra::test::wine {

// Removes the suite's settings from the Windows folder and the registry, and puts the
// machine's values that tests set (the program folder, the common desktop and start menu, the
// search path) back as the prefix had them when the first test began.
void clearSuiteSettings();
// Where Wine keeps a Windows path on the host, for the host's ODBC driver manager.
QString hostPath(const QString& windowsPath);
// The host folder with the test run's ODBC configuration and demo databases, as a Windows path.
QString runFolder();

}  // namespace pendra::test::wine
