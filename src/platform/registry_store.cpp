/*
 * Converts registry values between text and Windows-1252 bytes, strips the machine root from full
 * key paths, and builds a store that only keeps its file name.
 */
#include "platform/registry_store.h"

#include "platform/codepage.h"

namespace pendra::platform {

namespace {

constexpr auto kRootName = "HKEY_LOCAL_MACHINE";

}  // namespace

RegValue RegValue::fromText(const QString& text, RegType type) {
    // Text values carry their terminating NUL, so "ab" becomes 3 bytes.
    return {type, toAnsi(text) + QByteArray(1, '\0')};
}

QString RegValue::text() const {
    const qsizetype nul = data.indexOf('\0');
    return fromAnsi(nul < 0 ? data : data.left(nul));
}

// Only the part before the first backslash is the root. "HKLM" alone gives an empty key, and
// "HKCU\x" gives false and leaves *key untouched.
bool splitMachineKey(const QString& fullPath, QString* key) {
    const qsizetype slash = fullPath.indexOf(QLatin1Char('\\'));
    const QString root = slash < 0 ? fullPath : fullPath.left(slash);
    if (root.compare(QLatin1String(kRootName), Qt::CaseInsensitive) != 0 &&
        root.compare(QLatin1String("HKLM"), Qt::CaseInsensitive) != 0) {
        return false;
    }
    *key = slash < 0 ? QString() : fullPath.mid(slash + 1);
    return true;
}

RegistryStore::RegistryStore(QString file) : file_(std::move(file)) {}

}  // namespace pendra::platform
