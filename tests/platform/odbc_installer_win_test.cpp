/*
 * Checks that OdbcInstaller loads the system's ODBC installer library by default or a named one,
 * reports the path it came from, tells whether ConfigDataSource is exported, and stays unloaded
 * for a missing library.
 */
#include "platform/odbc_installer.h"
#include "platform/sockets.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

using namespace pendra::platform;

TEST(OdbcInstallerWindows, TheSystemsInstallerOffersTheFunctionAnotherLibraryDoesNot) {
    const OdbcInstaller system;
    ASSERT_TRUE(system.isLoaded());
    EXPECT_TRUE(system.offersConfigDataSource());
    EXPECT_TRUE(system.path().endsWith(QStringLiteral("\\odbccp32.dll"), Qt::CaseInsensitive))
        << system.path().toStdString();

    // kernel32.dll loads but lacks the function, which separates being loaded from offering it.
    const OdbcInstaller other("kernel32.dll");
    ASSERT_TRUE(other.isLoaded());
    EXPECT_FALSE(other.offersConfigDataSource());
    EXPECT_TRUE(other.path().endsWith(QStringLiteral("\\kernel32.dll"), Qt::CaseInsensitive));
    EXPECT_FALSE(OdbcInstaller("odbccp32-fehlt.dll").isLoaded());
    EXPECT_TRUE(startSockets());
}
