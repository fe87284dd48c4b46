/*
 * Checks on Windows that RegistryStore writes keys and values into the real registry under a fresh
 * subkey of HKEY_LOCAL_MACHINE. It then checks that the system's own ANSI call reads them back
 * byte for byte, and that the store's reads, listings and deletions report the expected statuses
 * and messages. The store is handed its root as a full "HKEY_LOCAL_MACHINE\..." path, and the keys
 * it takes are relative to that root.
 */
#include "platform/registry_store.h"
#include "support/sandbox.h"

#include <QUuid>

#include <windows.h>

#include <gtest/gtest.h>

using namespace pendra::platform;

TEST(RegistryStoreWindows, KeysAndValuesRoundTripThroughTheSystemsRegistry) {
    // A new GUID per run gives each run a base key of its own, so leftovers of an earlier run
    // cannot satisfy or break the checks.
    const QString base = QStringLiteral("Software\\PendraTest\\") + QUuid::createUuid().toString();
    RegistryStore store(QStringLiteral("HKEY_LOCAL_MACHINE\\") + base);
    const QString key = QStringLiteral("Software\\Pendra");
    ASSERT_TRUE(store.createKey(key).ok());
    const RegValue path =
        RegValue::fromText(QStringLiteral("C:\\Programme\\Pendra\\ä"), RegType::ExpandString);
    ASSERT_TRUE(store.setValue(key, QStringLiteral("Path"), path).ok());

    // The system's own functions see the value where the store put it, in Windows-1252.
    char data[64] = {};
    DWORD size = sizeof data;
    DWORD type = 0;
    // The path goes through toLatin1, which works here because the GUID and the key names are
    // plain ASCII. RRF_NOEXPAND returns the REG_EXPAND_SZ text as stored, not with variables
    // expanded.
    ASSERT_EQ(
        RegGetValueA(HKEY_LOCAL_MACHINE, (base + QLatin1Char('\\') + key).toLatin1().constData(),
                     "Path", RRF_RT_ANY | RRF_NOEXPAND, &type, data, &size),
        ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_EXPAND_SZ));
    // The comparison runs over the byte count the call reports, so every byte the store wrote must
    // match.
    EXPECT_EQ(QByteArray(data, static_cast<qsizetype>(size)), path.data);

    RegValue read;
    // The key and value names differ in case from how they were written, and the lookup must still
    // find them.
    ASSERT_TRUE(
        store.queryValue(QStringLiteral("software\\PENDRA"), QStringLiteral("path"), &read).ok());
    EXPECT_EQ(read.type, RegType::ExpandString);
    EXPECT_EQ(read.text(), QStringLiteral("C:\\Programme\\Pendra\\ä"));
    std::vector<RegNamedValue> all;
    ASSERT_TRUE(store.values(key, &all).ok());
    ASSERT_EQ(all.size(), 1U);
    EXPECT_EQ(all[0].name, QStringLiteral("Path"));
    QStringList names;
    ASSERT_TRUE(store.subkeys(QStringLiteral("Software"), &names).ok());
    EXPECT_EQ(names, QStringList{QStringLiteral("Pendra")});

    EXPECT_EQ(store.deleteValue(key, QStringLiteral("Fehlt")).status, RegStatus::NotFound);
    // Without Subkeys::Delete, a key that has children is refused with HasSubkeys and left in
    // place, which the next call relies on.
    EXPECT_EQ(store.deleteKey(QStringLiteral("Software")).status, RegStatus::HasSubkeys);
    EXPECT_TRUE(store.deleteKey(QStringLiteral("Software"), RegistryStore::Subkeys::Delete).ok());
    // Deleting "Software" with its subkeys took "Software\Pendra" with it, and the message quotes
    // the key as it was asked for.
    const RegResult gone = store.keyExists(key);
    EXPECT_EQ(gone.status, RegStatus::NotFound);
    EXPECT_EQ(gone.message,
              QStringLiteral("Der Schlüssel \"Software\\Pendra\" ist nicht vorhanden."));
}
