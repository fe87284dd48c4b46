/*
 * Checks how Registry::ReadRegValue reads a string value from the product key in the system
 * registry store. Each test creates a Sandbox first, the store helper writes raw bytes as the
 * string value WKen, and ReadRegValue is then asked for it. The expectations fix three rules: the
 * text ends at the first NUL, a missing key, value or readable store gives an empty QString, and
 * the data must fit a 255-byte buffer.
 */
#include "common/Registry.h"
#include "platform/registry_store.h"
#include "support/platform_only.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

using namespace pendra;
using namespace pendra::common;
using pendra::platform::RegistryStore;
using pendra::platform::RegType;
using pendra::platform::RegValue;
using pendra::test::Sandbox;

using ReadRegValuePosix = pendra::test::PosixOnly;

namespace {

// Key path spelled with backslashes as the registry writes it; every test reads and writes below
// this one key.
const QString kProduct = QStringLiteral("Software\\velmora systeme gmbh\\Pendra\\1.0");

// Creates the key if needed and overwrites WKen as a string value; an ASSERT_TRUE inside a void
// helper ends only this helper on failure, so the calling test keeps running.
void store(const QByteArray& data) {
    RegistryStore machine = RegistryStore::system();
    ASSERT_TRUE(machine.createKey(kProduct).ok());
    ASSERT_TRUE(machine.setValue(kProduct, QStringLiteral("WKen"), {RegType::String, data}).ok());
}

}  // namespace

TEST(ReadRegValue, ReturnsTheTextBeforeTheFirstNul) {
    const Sandbox box;
    // Seven bytes with a NUL after the third: reading stops there, so xyz never reaches the
    // result.
    store(QByteArray("EUR\0xyz", 7));
    EXPECT_EQ(common::Registry::ReadRegValue(kProduct, QStringLiteral("WKen")),
              QStringLiteral("EUR"));
    // A leading NUL makes the text zero characters long, which gives the same empty QString as a
    // missing value.
    store(QByteArray("\0EUR", 4));
    EXPECT_EQ(common::Registry::ReadRegValue(kProduct, QStringLiteral("WKen")), QString());
}

TEST(ReadRegValue, MissingKeyValueOrStoreGiveTheEmptyText) {
    const Sandbox box;
    // Nothing has been stored yet in this sandbox, so even the key is missing.
    EXPECT_EQ(common::Registry::ReadRegValue(kProduct, QStringLiteral("WKen")), QString());
    store(QByteArray("1\0", 2));
    // The key exists now but holds no value named Fehlt.
    EXPECT_EQ(common::Registry::ReadRegValue(kProduct, QStringLiteral("Fehlt")), QString());
    EXPECT_EQ(
        common::Registry::ReadRegValue(QStringLiteral("Software\\Fehlt"), QStringLiteral("WKen")),
        QString());
}

TEST(ReadRegValue, DataMustFitTheBufferOf255Bytes) {
    const Sandbox box;
    // 254 letters plus the NUL are 255 bytes, exactly the buffer, so the whole text comes back.
    store(QByteArray(254, 'a') + QByteArray(1, '\0'));
    EXPECT_EQ(common::Registry::ReadRegValue(kProduct, QStringLiteral("WKen")), QString(254, 'a'));
    // 255 letters plus the NUL are 256 bytes, one too many; the read yields empty text rather than
    // a cut prefix.
    store(QByteArray(255, 'c') + QByteArray(1, '\0'));
    EXPECT_EQ(common::Registry::ReadRegValue(kProduct, QStringLiteral("WKen")), QString());
}

// Our registry file: a damaged store, and a value stored without its NUL, which Windows'
// registry under Wine hands back with one.
TEST_F(ReadRegValuePosix, ADamagedStoreOrAValueWithoutNulThatFillsTheBuffer) {
    const Sandbox box;
    // 255 bytes with no NUL fill the buffer exactly, yet all 255 letters come back.
    store(QByteArray(255, 'b'));
    EXPECT_EQ(common::Registry::ReadRegValue(kProduct, QStringLiteral("WKen")), QString(255, 'b'));
    // The store file is overwritten with a header cut off mid-line, which leaves nothing readable
    // and gives empty text.
    box.writeFile(QStringLiteral("system/registry.reg"), "REGEDIT4\r\n[HKEY_LOC");
    EXPECT_EQ(common::Registry::ReadRegValue(kProduct, QStringLiteral("WKen")), QString());
}
