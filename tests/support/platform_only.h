#pragma once

#include <QLatin1String>
#include <QSysInfo>

#include <gtest/gtest.h>

namespace pendra::test {

// The suite runs as a Windows program (under Wine here).
inline bool runsOnWindows() {
    return QSysInfo::kernelType() == QLatin1String("winnt");
}

// The fixture of a case that holds on POSIX systems only (links, permission bits, the
// registry file of our own): it is skipped on Windows, where the same file's other cases run.
class PosixOnly : public ::testing::Test {
protected:
    void SetUp() override {
        if (runsOnWindows()) {
            GTEST_SKIP() << "holds on POSIX systems only";
        }
    }
};

// The fixture of a case that holds on Windows only (drive letters, backslashes, the system's own
// folders): it is skipped elsewhere.
class WindowsOnly : public ::testing::Test {
protected:
    void SetUp() override {
        if (!runsOnWindows()) {
            GTEST_SKIP() << "holds on Windows only";
        }
    }
};

}  // namespace pendra::test
