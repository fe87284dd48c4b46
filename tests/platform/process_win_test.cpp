/*
 * Exercises the Windows process helpers. This test program is started again as a detached child,
 * found among the running processes and waited for; isTrustedProgram is checked against a file
 * whose permissions are changed, and keepOpenFilesFromChildren against the inherit flag of one
 * handle. The child gets a test filter that matches nothing, so it ends soon after starting.
 */
#include "platform/process_list.h"
#include "platform/process_start.h"
#include "platform/process_wait.h"
#include "support/sandbox.h"

#include <QDir>
#include <QFileInfo>

#include <windows.h>

#include <aclapi.h>

#include <chrono>

#include <gtest/gtest.h>

using namespace pendra::platform;

// This test program, started again to run no test, is listed as the user's own process started
// after this one, and waited for until it ends.
TEST(ProcessWindows, AStartedProgramIsListedAsOursAndWaitedFor) {
    const QString self = runningProgramPath();
    const QString name = QFileInfo(self).fileName();
    qint64 id = 0;
    // The filter names no existing test, so the child runs nothing; startDetached writes the new
    // process id into id.
    ASSERT_TRUE(startDetached(self, {QStringLiteral("--gtest_filter=Keiner \"Test\"")}, &id));
    // Start time of this very process; the child, started later, must not report an earlier one.
    const quint64 ownStart = processStartTime(static_cast<qint64>(GetCurrentProcessId()));
    bool listed = false;
    for (const RunningProcess& process : runningProcesses(1024)) {
        if (process.id == id) {
            listed = true;
            EXPECT_EQ(process.programName.compare(name, Qt::CaseInsensitive), 0);
            // The child runs under the same account, so its owner must equal currentUser().
            EXPECT_EQ(process.owner, currentUser());
            EXPECT_GE(process.startedAt, ownStart);
        }
    }
    EXPECT_TRUE(listed);
    // Waits at most 30 seconds; once the child has ended, its id gives no start time, so
    // processStartTime returns 0.
    EXPECT_EQ(waitForProcessEnd(id, std::chrono::seconds(30)), ProcessEnd::Ended);
    EXPECT_EQ(processStartTime(id), 0U);
    EXPECT_TRUE(isTrustedProgram(self));
    // The folder holding the program is not accepted as a trusted program.
    EXPECT_FALSE(isTrustedProgram(QFileInfo(self).absolutePath()));
}

TEST(ProcessWindows, AProgramEveryoneMayWriteIsNotTrusted) {
    const pendra::test::Sandbox box;
    const QString program = box.path(QStringLiteral("St6unst.exe"));
    // A two-byte file starting with MZ in a fresh sandbox folder passes as trusted before its
    // permissions change.
    box.writeFile(QStringLiteral("St6unst.exe"), "MZ");
    ASSERT_TRUE(isTrustedProgram(program));
    PSID everyone = nullptr;
    // Builds the SID of the Everyone group from the world authority with its one subauthority.
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    ASSERT_TRUE(
        AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone));
    EXPLICIT_ACCESSW access{};
    access.grfAccessPermissions = FILE_GENERIC_WRITE;
    access.grfAccessMode = GRANT_ACCESS;
    access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    access.Trustee.ptstrName = static_cast<LPWSTR>(everyone);
    PACL dacl = nullptr;
    // With no old ACL, SetEntriesInAclW returns a new ACL holding only the write grant; LocalFree
    // releases it at the end.
    ASSERT_EQ(SetEntriesInAclW(1, &access, nullptr, &dacl), static_cast<DWORD>(ERROR_SUCCESS));
    std::wstring native = QDir::toNativeSeparators(program).toStdWString();
    // Replacing the file's DACL lets every user write the file, which must make it untrusted.
    EXPECT_EQ(SetNamedSecurityInfoW(native.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, dacl, nullptr),
              static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_FALSE(isTrustedProgram(program));
    LocalFree(dacl);
    FreeSid(everyone);
}

TEST(ProcessWindows, NoHandleOpenNowIsInheritedByProgramsStartedLater) {
    // Created inheritable on purpose, confirmed by the flag check below, so the later call has a
    // flag to clear.
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE event = CreateEventW(&inheritable, FALSE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    DWORD flags = 0;
    ASSERT_TRUE(GetHandleInformation(event, &flags));
    ASSERT_EQ(flags & HANDLE_FLAG_INHERIT, static_cast<DWORD>(HANDLE_FLAG_INHERIT));
    // Afterwards the same handle must have lost HANDLE_FLAG_INHERIT, so programs started from now
    // on do not get it.
    keepOpenFilesFromChildren();
    ASSERT_TRUE(GetHandleInformation(event, &flags));
    EXPECT_EQ(flags & HANDLE_FLAG_INHERIT, 0U);
    CloseHandle(event);
}
