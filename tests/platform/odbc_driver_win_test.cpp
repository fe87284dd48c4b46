/*
 * Loads the SQLite ODBC driver library directly and calls its exports through GetProcAddress, with
 * no driver manager in between, to open the demo database and read one computed column. Handles
 * are allocated in order environment, connection, statement, each from the one before.
 */
#include "platform/odbc_api.h"
#include "support/demo_machine.h"

#include <QDir>

#include <gtest/gtest.h>

// The driver the medium carries, called as a driver manager calls it: Wine's driver manager
// hands every call to the host's, which cannot load a Windows driver.
TEST(OdbcDriverWindows, TheMediumsSqliteDriverReadsTheDemoBooks) {
    const pendra::test::DemoMachine machine(pendra::test::DemoMachine::Data::Demo);
    // The build-time driver path gets the Z: drive prefix and native backslashes before
    // LoadLibraryW sees it.
    const HMODULE driver =
        LoadLibraryW(QDir::toNativeSeparators(QStringLiteral("Z:" PENDRA_SQLITE_ODBC_DRIVER))
                         .toStdWString()
                         .c_str());
    ASSERT_NE(driver, nullptr);
    // Looks up an export by name and casts it to the type of the given header function, so each
    // call is checked against the ODBC declaration; the header function itself is used only for
    // its type.
    const auto call = [driver](const char* name, auto* type) {
        return reinterpret_cast<decltype(type)>(
            reinterpret_cast<void*>(GetProcAddress(driver, name)));
    };
    SQLHANDLE handles[3] = {};  // environment, connection, statement
    const auto allocate = call("SQLAllocHandle", &SQLAllocHandle);
    ASSERT_EQ(allocate(SQL_HANDLE_ENV, nullptr, &handles[0]), SQL_SUCCESS);
    ASSERT_EQ(allocate(SQL_HANDLE_DBC, handles[0], &handles[1]), SQL_SUCCESS);
    // The connect string names the demo machine's database file; SQL_DRIVER_NOPROMPT keeps the
    // driver from asking for anything.
    std::wstring text =
        QStringLiteral("Database=%1;NoCreat=1").arg(machine.database()).toStdWString();
    ASSERT_TRUE(SQL_SUCCEEDED(call("SQLDriverConnectW", &SQLDriverConnectW)(
        handles[1], nullptr, reinterpret_cast<SQLWCHAR*>(text.data()), SQL_NTS, nullptr, 0, nullptr,
        SQL_DRIVER_NOPROMPT)));
    ASSERT_EQ(allocate(SQL_HANDLE_STMT, handles[1], &handles[2]), SQL_SUCCESS);
    // The two columns are joined into one text column, so a single SQLGetData call checks both.
    text = L"select BuchMin || '-' || BuchMax from Update_DB";
    ASSERT_EQ(call("SQLExecDirectW", &SQLExecDirectW)(
                  handles[2], reinterpret_cast<SQLWCHAR*>(text.data()), SQL_NTS),
              SQL_SUCCESS);
    ASSERT_EQ(call("SQLFetch", &SQLFetch)(handles[2]), SQL_SUCCESS);
    // Zero-filled so the buffer is a valid empty string even if nothing is written into it.
    char value[32] = {};
    call("SQLGetData", &SQLGetData)(handles[2], 1, SQL_C_CHAR, value, sizeof value, nullptr);
    EXPECT_STREQ(value, "126-1226");
}
