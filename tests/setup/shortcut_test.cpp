#include "setup/shortcut.h"
#include "platform/paths.h"
#include "platform/registry_store.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

using namespace pendra::setup;
using pendra::platform::nativePath;
using pendra::platform::RegistryStore;
using pendra::platform::RegValue;
using pendra::test::Sandbox;

namespace {

const QString kShellFolders =
    QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders");

}  // namespace

TEST(GetCommonFolder, ReadsShellFoldersWithoutTrailingSeparators) {
    const Sandbox box;
    EXPECT_EQ(GetCommonFolder(QStringLiteral("Common Desktop")), QString());
    RegistryStore machine = RegistryStore::system();
    ASSERT_TRUE(machine.createKey(kShellFolders).ok());
    ASSERT_TRUE(
        machine
            .setValue(kShellFolders, QStringLiteral("Common Desktop"),
                      RegValue::fromText(nativePath(QStringLiteral("/home/anna/Schreibtisch//"))))
            .ok());
    EXPECT_EQ(GetCommonFolder(QStringLiteral("common desktop")),
              nativePath(QStringLiteral("/home/anna/Schreibtisch")));
    EXPECT_EQ(GetCommonFolder(QStringLiteral("Common Start Menu")), QString());
}
