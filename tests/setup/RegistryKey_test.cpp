/*
 * Exercises RegistryKey's reads, writes and deletes against the machine store, then the
 * product-key helpers and the search-path rewrite that use the same store. Each test opens a
 * Sandbox before touching RegistryStore::system(), and the first checks expect nothing installed
 * yet. RegistryKey latches failures: TakeError reports whether any call has failed since the last
 * take, then clears the flag. The helpers build a key rooted at LocalMachine and read values
 * straight from the store, so each write can be checked without going through the class under
 * test.
 */
#include "setup/machine_settings/RegistryKey.h"
#include "platform/paths.h"
#include "platform/system_folders.h"
#include "setup/installation/search_path.h"
#include "setup/machine_settings/product_key.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

using namespace pendra::setup;
using pendra::platform::folderSeparator;
using pendra::platform::RegistryStore;
using pendra::platform::RegType;
using pendra::platform::RegValue;
using pendra::test::Sandbox;

namespace {

// The maker's key under Software, with the product and its version one level below it in kProduct.
const QString kMaker = QStringLiteral("Software\\velmora systeme gmbh");
const QString kProduct = kMaker + QStringLiteral("\\Pendra\\1.0");
// An installation folder as the machine spells it: "/opt/Pendra", "C:\Programme\Pendra".
const QString kFolder = pendra::platform::exampleInstallationFolder();
// The environment key whose Path value the search-path helpers rewrite.
const QString kEnvironment =
    QStringLiteral("System\\CurrentControlSet\\Control\\Session Manager\\Environment");

// Every test addresses keys through a key rooted at LocalMachine, with subkeys given relative to
// path.
RegistryKey keyAt(const QString& path) {
    RegistryKey key;
    key.SetKey(RegistryKey::Root::LocalMachine, path);
    return key;
}

// Reads straight from the store, bypassing RegistryKey. A failed query records a test failure and
// returns an empty value.
RegValue stored(const QString& key, const QString& name) {
    RegValue value;
    EXPECT_TRUE(RegistryStore::system().queryValue(key, name, &value).ok());
    return value;
}

}  // namespace

// The error left by the first, failed read survives the later successful write and read. It is
// taken once at the end, and a second take finds nothing.
TEST(RegistryKey, FailedReadsGiveTheMarkerAndKeepTheErrorUntilTaken) {
    const Sandbox box;
    // The trailing backslash still names the same key that the reads through the maker key find
    // below.
    RegistryKey key = keyAt(kProduct + QLatin1Char('\\'));
    EXPECT_EQ(key.ReadString(QString(), QStringLiteral("Path")), QString(QChar(0xFF)));
    key.WriteString(QString(), QStringLiteral("Path"), QStringLiteral("/opt/Pendra"));
    EXPECT_EQ(key.ReadString(QString(), QStringLiteral("Path")), QStringLiteral("/opt/Pendra"));
    EXPECT_TRUE(key.TakeError());
    EXPECT_FALSE(key.TakeError());

    // Subkeys join with one backslash whether or not they bring their own.
    RegistryKey maker = keyAt(kMaker);
    // The lowercase value name finds the value written as "Path", so value names match without
    // regard to case.
    EXPECT_EQ(maker.ReadString(QStringLiteral("Pendra\\1.0"), QStringLiteral("path")),
              QStringLiteral("/opt/Pendra"));
    EXPECT_EQ(maker.ReadString(QStringLiteral("\\Pendra\\1.0"), QStringLiteral("Path")),
              QStringLiteral("/opt/Pendra"));
    EXPECT_FALSE(maker.TakeError());
}

// 1023 characters still round-trip, while 1024 are refused in both directions.
TEST(RegistryKey, ValuesBeyondTheBufferAreNeitherReadNorWritten) {
    const Sandbox box;
    RegistryKey key = keyAt(kProduct);
    const QString fits(1023, QLatin1Char('x'));
    key.WriteString(QString(), QStringLiteral("Lang"), fits);
    EXPECT_EQ(key.ReadString(QString(), QStringLiteral("Lang")), fits);
    EXPECT_FALSE(key.TakeError());

    // The refused write leaves the stored 1023-character value as it was, as the direct read below
    // shows.
    key.WriteString(QString(), QStringLiteral("Lang"), fits + QLatin1Char('y'));
    EXPECT_TRUE(key.TakeError());
    EXPECT_EQ(stored(kProduct, QStringLiteral("Lang")).text(), fits);

    // A longer value written by someone else fails to read.
    ASSERT_TRUE(
        RegistryStore::system()
            .setValue(kProduct, QStringLiteral("Lang"), RegValue::fromText(fits + QLatin1Char('y')))
            .ok());
    // Reading a 1024-character value that was stored directly returns the marker and latches the
    // error.
    EXPECT_EQ(key.ReadString(QString(), QStringLiteral("Lang")), RegistryKey::readFailed());
    EXPECT_TRUE(key.TakeError());
}

// HasSubkeys gives 1 for a key with subkeys, 0 for an existing key without any, and -1 for a
// missing key.
TEST(RegistryKey, DeletingKeysValuesAndAskingForSubkeys) {
    const Sandbox box;
    RegistryKey key = keyAt(kMaker);
    key.WriteString(QStringLiteral("Pendra\\1.0"), QStringLiteral("Datev"), QStringLiteral("Ja"));
    EXPECT_EQ(key.HasSubkeys(QStringLiteral("Pendra")), 1);
    EXPECT_EQ(key.HasSubkeys(QStringLiteral("Pendra\\1.0")), 0);
    EXPECT_EQ(key.HasSubkeys(QStringLiteral("Fremd")), -1);
    EXPECT_TRUE(key.TakeError());

    // A key that still holds subkeys is not deleted. The call latches an error, and the product
    // key below it survives.
    key.DeleteKey(QStringLiteral("Pendra"));
    EXPECT_TRUE(key.TakeError());
    EXPECT_TRUE(RegistryStore::system().keyExists(kProduct).ok());

    // DeleteValue returns 0 on success and -1 once the value is gone.
    EXPECT_EQ(key.DeleteValue(QStringLiteral("Pendra\\1.0"), QStringLiteral("Datev")), 0);
    EXPECT_EQ(key.DeleteValue(QStringLiteral("Pendra\\1.0"), QStringLiteral("Datev")), -1);
    EXPECT_TRUE(key.TakeError());
}

TEST(ProductKey, MainInstallationComponentsAndReaders) {
    const Sandbox box;
    EXPECT_FALSE(mainApplicationInstalled());
    EXPECT_FALSE(componentInstalled(Component::Datev));
    // With nothing written yet, the path read back is one character long rather than empty.
    EXPECT_EQ(installationPath().size(), 1);

    // The doubled trailing separators do not come back: installationPath returns kFolder as given.
    ASSERT_TRUE(writeMainInstallation(kFolder + folderSeparator() + folderSeparator()));
    EXPECT_TRUE(mainApplicationInstalled());
    EXPECT_EQ(installationPath(), kFolder);
    EXPECT_FALSE(componentInstalled(Component::Online));
    ASSERT_TRUE(writeComponentInstalled(Component::Datev));
    ASSERT_TRUE(writeComponentInstalled(Component::Online));
    EXPECT_TRUE(componentInstalled(Component::Datev));

    // Removing one component leaves the other component and the main installation in place.
    removeComponent(Component::Datev);
    EXPECT_FALSE(componentInstalled(Component::Datev));
    EXPECT_TRUE(componentInstalled(Component::Online));
    EXPECT_TRUE(mainApplicationInstalled());
    EXPECT_EQ(installationPath(), kFolder);

    // Rewriting the Anwendung value in another spelling is enough to make the main application
    // count as not installed.
    keyAt(kProduct).WriteString(QString(), QStringLiteral("Anwendung"),
                                QStringLiteral("pendra.mde"));
    EXPECT_FALSE(mainApplicationInstalled());
}

// Removal deletes the product level and keeps the maker key while another product sits beside it.
// Once that one is gone, removal deletes the maker key too, but never Software.
TEST(ProductKey, RemovalKeepsTheMakerKeyOnlyWhileItHoldsAnotherKey) {
    const Sandbox box;
    ASSERT_TRUE(writeMainInstallation(kFolder));
    keyAt(kMaker).WriteString(QStringLiteral("Anderes\\2.0"), QStringLiteral("x"),
                              QStringLiteral("y"));
    removeMainInstallation();
    RegistryStore machine = RegistryStore::system();
    EXPECT_FALSE(machine.keyExists(kMaker + QStringLiteral("\\Pendra")).ok());
    EXPECT_TRUE(machine.keyExists(kMaker + QStringLiteral("\\Anderes\\2.0")).ok());

    ASSERT_TRUE(machine.deleteKey(kMaker + QStringLiteral("\\Anderes\\2.0")).ok());
    ASSERT_TRUE(machine.deleteKey(kMaker + QStringLiteral("\\Anderes")).ok());
    ASSERT_TRUE(writeMainInstallation(kFolder));
    removeMainInstallation();
    EXPECT_FALSE(machine.keyExists(kMaker).ok());
    EXPECT_TRUE(machine.keyExists(QStringLiteral("Software")).ok());
}

// The trailing ";;" collapses, each append adds the folder followed by one ";", and a second
// append adds a duplicate. The value's type stays ExpandString through every rewrite.
TEST(SearchPath, RewritesKeepTheExpandableType) {
    const Sandbox box;
    RegistryStore machine = RegistryStore::system();
    ASSERT_TRUE(machine.createKey(kEnvironment).ok());
    ASSERT_TRUE(machine
                    .setValue(kEnvironment, QStringLiteral("Path"),
                              RegValue::fromText(QStringLiteral("%SystemRoot%;/usr/bin;;"),
                                                 RegType::ExpandString))
                    .ok());
    EXPECT_TRUE(appendToSearchPath(QStringLiteral("/opt/Pendra")));
    EXPECT_TRUE(appendToSearchPath(QStringLiteral("/opt/Pendra")));
    RegValue value = stored(kEnvironment, QStringLiteral("Path"));
    EXPECT_EQ(value.type, RegType::ExpandString);
    EXPECT_EQ(value.text(), QStringLiteral("%SystemRoot%;/usr/bin;/opt/Pendra;/opt/Pendra;"));

    // Only one of the two copies is removed.
    EXPECT_TRUE(removeFromSearchPath(QStringLiteral("/opt/Pendra")));
    value = stored(kEnvironment, QStringLiteral("Path"));
    EXPECT_EQ(value.type, RegType::ExpandString);
    EXPECT_EQ(value.text(), QStringLiteral("%SystemRoot%;/usr/bin;/opt/Pendra;"));

    // At the very start the directory stays, as it does when it is not there at all or is
    // only part of another entry.
    for (const char* other : {"%SystemRoot%", "/srv/anders", "/usr", "/", "Pendra"}) {
        EXPECT_TRUE(removeFromSearchPath(QLatin1String(other)));
    }
    EXPECT_EQ(stored(kEnvironment, QStringLiteral("Path")).text(),
              QStringLiteral("%SystemRoot%;/usr/bin;/opt/Pendra;"));
}

TEST(SearchPath, AValueThatCannotBeReadIsLeftAlone) {
    const Sandbox box;
    // A missing Path value makes append fail without creating one.
    EXPECT_FALSE(appendToSearchPath(QStringLiteral("/opt/Pendra")));
    RegValue none;
    EXPECT_FALSE(
        RegistryStore::system().queryValue(kEnvironment, QStringLiteral("Path"), &none).ok());

    // At 1100 characters the value is longer than RegistryKey reads, so both helpers return false
    // and write nothing.
    const QString tooLong(1100, QLatin1Char('p'));
    RegistryStore machine = RegistryStore::system();
    ASSERT_TRUE(machine.createKey(kEnvironment).ok());
    ASSERT_TRUE(machine
                    .setValue(kEnvironment, QStringLiteral("Path"),
                              RegValue::fromText(tooLong, RegType::ExpandString))
                    .ok());
    EXPECT_FALSE(appendToSearchPath(QStringLiteral("/opt/Pendra")));
    EXPECT_FALSE(removeFromSearchPath(QStringLiteral("ppp")));
    EXPECT_EQ(stored(kEnvironment, QStringLiteral("Path")).text(), tooLong);
}
