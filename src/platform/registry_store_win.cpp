/*
 * Implements RegistryStore on the Windows registry below HKEY_LOCAL_MACHINE, where the store's
 * name picks the base key and each call's key is joined below it. Each call builds a
 * RegistryAccess from the store name and key, opens the joined key with just the rights it needs,
 * and turns system codes into a RegResult. A missing key or value becomes NotFound, and other
 * codes become IoError with the German system text. Listing values and subkeys share listEntries,
 * which sizes its buffers from RegQueryInfoKeyA before enumerating.
 */
#include "platform/registry_store.h"

#include "platform/codepage.h"
#include "platform/system_error_text.h"
#include "platform/system_win.h"

#include <optional>
#include <vector>

namespace pendra::platform {

namespace {

// The store's keys lie below HKEY_LOCAL_MACHINE, or below the key its name gives there: the
// machine's registry is named "HKEY_LOCAL_MACHINE", any other name is a key of its own in which
// a separate store lives, such as a test's. An empty name is no store.
std::optional<QString> baseKey(const QString& file) {
    if (file.isEmpty()) {
        return std::nullopt;
    }
    QString base;
    return splitMachineKey(file, &base) ? base : file;
}

QByteArray nativeKey(const QString& base, const QString& key) {
    QStringList levels = base.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    levels += key.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    return toAnsi(levels.join(QLatin1Char('\\')));
}

RegResult missingKey(const QString& key) {
    return {RegStatus::NotFound,
            QStringLiteral("Der Schlüssel \"%1\" ist nicht vorhanden.").arg(key)};
}

RegResult missingValue(const QString& name) {
    return {RegStatus::NotFound, QStringLiteral("Der Wert \"%1\" ist nicht vorhanden.").arg(name)};
}

RegResult noStore() {
    return {RegStatus::IoError, QStringLiteral("Kein Systemordner für die Registrierung.")};
}

// writing only picks the verb of the message; code is a Win32 error that qt_error_string turns
// into text.
RegResult systemFailure(LONG code, const QString& key, bool writing) {
    return {RegStatus::IoError,
            QStringLiteral("Der Schlüssel \"%1\" kann nicht %2 werden: %3")
                .arg(key, writing ? QStringLiteral("geschrieben") : QStringLiteral("gelesen"),
                     germanSystemError(qt_error_string(static_cast<int>(code))))};
}

// A failure to open the key: a missing key is reported as such.
RegResult openFailure(LONG code, const QString& key, bool writing) {
    return code == ERROR_FILE_NOT_FOUND ? missingKey(key) : systemFailure(code, key, writing);
}

// Any type other than REG_EXPAND_SZ, including types this store never writes, is reported as
// String.
RegType typeOf(DWORD type) {
    return type == REG_EXPAND_SZ ? RegType::ExpandString : RegType::String;
}

struct KeySizes {
    DWORD subkeys = 0;
    DWORD longestSubkey = 0;
    DWORD values = 0;
    DWORD longestValueName = 0;
    DWORD longestValue = 0;
};

// Fills in the counts and the longest name and data sizes; the name lengths exclude the
// terminating NUL, hence the extra character the readers allocate.
LONG sizesOf(HKEY key, KeySizes* sizes) {
    return RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &sizes->subkeys, &sizes->longestSubkey,
                            nullptr, &sizes->values, &sizes->longestValueName, &sizes->longestValue,
                            nullptr, nullptr);
}

// The store works on the registry itself; it has no file and takes no lock of its own, as
// the registry serialises its writers.
class RegistryAccess {
public:
    // Without a store name, base_ is empty and native_ is built from the key alone; open and
    // createKey check for a store before native_ is used.
    RegistryAccess(const QString& file, const QString& key)
        : base_(baseKey(file)), key_(key), native_(nativeKey(base_.value_or(QString()), key)) {}

    // Opens the key; on failure the result says why.
    RegResult open(REGSAM access, OpenKey* opened, bool writing) const {
        if (!base_) {
            return noStore();
        }
        HKEY raw = nullptr;
        // The joined path is opened relative to HKEY_LOCAL_MACHINE; ERROR_FILE_NOT_FOUND becomes
        // NotFound for the key.
        const LONG code = RegOpenKeyExA(HKEY_LOCAL_MACHINE, native_.constData(), 0, access, &raw);
        if (code != ERROR_SUCCESS) {
            return openFailure(code, key_, writing);
        }
        opened->reset(raw);
        return {};
    }

    bool hasStore() const { return base_.has_value(); }
    const QByteArray& native() const { return native_; }
    const QString& key() const { return key_; }

private:
    std::optional<QString> base_;
    QString key_;
    QByteArray native_;
};

// The first call passes no buffer to learn the size. The loop then reads into a buffer of that
// size, and if the value grew meanwhile, ERROR_MORE_DATA brings the new size and it retries. The
// final resize keeps only the bytes actually returned.
RegResult readValue(HKEY key, const QString& keyName, const QString& name, RegValue* value) {
    const QByteArray native = toAnsi(name);
    DWORD type = 0;
    DWORD size = 0;
    LONG code = RegQueryValueExA(key, native.constData(), nullptr, &type, nullptr, &size);
    QByteArray data;
    while (code == ERROR_SUCCESS || code == ERROR_MORE_DATA) {
        data.resize(static_cast<qsizetype>(size));
        code = RegQueryValueExA(key, native.constData(), nullptr, &type,
                                reinterpret_cast<BYTE*>(data.data()), &size);
        if (code == ERROR_SUCCESS) {
            data.resize(static_cast<qsizetype>(size));
            *value = {typeOf(type), data};
            return {};
        }
    }
    // A missing value is NotFound; other codes are reported as read failures of the key.
    return code == ERROR_FILE_NOT_FOUND ? missingValue(name) : systemFailure(code, keyName, false);
}

// The value of that number in the open key.
LONG readValueAt(HKEY key, DWORD index, const KeySizes& sizes, std::vector<RegNamedValue>* values) {
    // Buffers come from the sizes read before enumeration: the name gets one more char for its
    // NUL, and the data gets the longest value's size.
    std::vector<char> name(sizes.longestValueName + 1);
    DWORD nameSize = static_cast<DWORD>(name.size());
    QByteArray data(static_cast<qsizetype>(sizes.longestValue), '\0');
    DWORD dataSize = sizes.longestValue;
    DWORD type = 0;
    const LONG code = RegEnumValueA(key, index, name.data(), &nameSize, nullptr, &type,
                                    reinterpret_cast<BYTE*>(data.data()), &dataSize);
    if (code == ERROR_SUCCESS) {
        data.resize(static_cast<qsizetype>(dataSize));
        // nameSize now holds the name's length without the NUL, so the NUL is not copied.
        values->push_back({fromAnsi(QByteArray(name.data(), static_cast<qsizetype>(nameSize))),
                           {typeOf(type), data}});
    }
    return code;
}

// The name of the subkey of that number in the open key.
LONG readSubkeyAt(HKEY key, DWORD index, const KeySizes& sizes, QStringList* names) {
    std::vector<char> name(sizes.longestSubkey + 1);
    DWORD nameSize = static_cast<DWORD>(name.size());
    const LONG code =
        RegEnumKeyExA(key, index, name.data(), &nameSize, nullptr, nullptr, nullptr, nullptr);
    if (code == ERROR_SUCCESS) {
        names->append(fromAnsi(QByteArray(name.data(), static_cast<qsizetype>(nameSize))));
    }
    return code;
}

// Opens the key and reads its entries of one kind, as many as `count` says, into `list`; the
// first failure ends the listing.
template <typename List>
RegResult listEntries(const RegistryAccess& access, REGSAM rights, DWORD KeySizes::*count,
                      LONG (*readAt)(HKEY, DWORD, const KeySizes&, List*), List* list) {
    OpenKey opened;
    const RegResult result = access.open(rights, &opened, false);
    if (!result.ok()) {
        return result;
    }
    KeySizes sizes;
    LONG code = sizesOf(opened.get(), &sizes);
    // The list is cleared only once the key is open and sized, so a failed open leaves it as it
    // was; a failure during enumeration keeps the entries read so far.
    if (code == ERROR_SUCCESS) {
        list->clear();
    }
    // count is a member pointer that picks which KeySizes field bounds the loop: values for
    // values(), subkeys for subkeys().
    for (DWORD i = 0; code == ERROR_SUCCESS && i < sizes.*count; ++i) {
        code = readAt(opened.get(), i, sizes, list);
    }
    return code == ERROR_SUCCESS ? RegResult{} : systemFailure(code, access.key(), false);
}

}  // namespace

RegistryStore RegistryStore::system() {
    return RegistryStore(QStringLiteral("HKEY_LOCAL_MACHINE"));
}

// The key exists when it opens for reading; a missing key is NotFound, and the handle itself is
// not used.
RegResult RegistryStore::keyExists(const QString& key) const {
    OpenKey opened;
    return RegistryAccess(file_, key).open(KEY_READ, &opened, false);
}

RegResult RegistryStore::queryValue(const QString& key, const QString& name,
                                    RegValue* value) const {
    OpenKey opened;
    const RegResult result = RegistryAccess(file_, key).open(KEY_QUERY_VALUE, &opened, false);
    return result.ok() ? readValue(opened.get(), key, name, value) : result;
}

RegResult RegistryStore::values(const QString& key, std::vector<RegNamedValue>* values) const {
    return listEntries(RegistryAccess(file_, key), KEY_QUERY_VALUE, &KeySizes::values, &readValueAt,
                       values);
}

RegResult RegistryStore::subkeys(const QString& key, QStringList* names) const {
    return listEntries(RegistryAccess(file_, key), KEY_READ, &KeySizes::subkeys, &readSubkeyAt,
                       names);
}

RegResult RegistryStore::createKey(const QString& key) {
    const RegistryAccess access(file_, key);
    if (!access.hasStore()) {
        return noStore();
    }
    HKEY raw = nullptr;
    // RegCreateKeyExA also creates each missing level of the joined path, and it succeeds on a key
    // that already exists.
    const LONG code = RegCreateKeyExA(HKEY_LOCAL_MACHINE, access.native().constData(), 0, nullptr,
                                      REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &raw, nullptr);
    const OpenKey created(raw);
    return code == ERROR_SUCCESS ? RegResult{} : systemFailure(code, key, true);
}

RegResult RegistryStore::setValue(const QString& key, const QString& name, const RegValue& value) {
    OpenKey opened;
    const RegResult result = RegistryAccess(file_, key).open(KEY_SET_VALUE, &opened, true);
    if (!result.ok()) {
        return result;
    }
    // Only ExpandString maps to REG_EXPAND_SZ; every other type is written as REG_SZ. The data
    // bytes go in unchanged, so any terminating NUL must already be in value.data.
    const DWORD type = value.type == RegType::ExpandString ? REG_EXPAND_SZ : REG_SZ;
    const LONG code = RegSetValueExA(opened.get(), toAnsi(name).constData(), 0, type,
                                     reinterpret_cast<const BYTE*>(value.data.constData()),
                                     static_cast<DWORD>(value.data.size()));
    return code == ERROR_SUCCESS ? RegResult{} : systemFailure(code, key, true);
}

RegResult RegistryStore::deleteValue(const QString& key, const QString& name) {
    OpenKey opened;
    const RegResult result = RegistryAccess(file_, key).open(KEY_SET_VALUE, &opened, true);
    if (!result.ok()) {
        return result;
    }
    const LONG code = RegDeleteValueA(opened.get(), toAnsi(name).constData());
    if (code == ERROR_FILE_NOT_FOUND) {
        return missingValue(name);
    }
    return code == ERROR_SUCCESS ? RegResult{} : systemFailure(code, key, true);
}

RegResult RegistryStore::deleteKey(const QString& key, Subkeys subkeys) {
    // An empty path would name the base key itself, which is refused as missing.
    if (key.split(QLatin1Char('\\'), Qt::SkipEmptyParts).isEmpty()) {
        return missingKey(key);
    }
    const RegistryAccess access(file_, key);
    OpenKey opened;
    // Opened only to count subkeys; writing=true makes a failure read as a write failure.
    const RegResult result = access.open(KEY_READ, &opened, true);
    if (!result.ok()) {
        return result;
    }
    KeySizes sizes;
    const LONG sizeCode = sizesOf(opened.get(), &sizes);
    if (sizeCode != ERROR_SUCCESS) {
        return systemFailure(sizeCode, key, true);
    }
    // Refuse stops at any subkey; otherwise a key with subkeys goes through RegDeleteTreeA and a
    // leaf through RegDeleteKeyA.
    if (sizes.subkeys > 0 && subkeys == Subkeys::Refuse) {
        return {RegStatus::HasSubkeys,
                QStringLiteral("Der Schlüssel \"%1\" hat Unterschlüssel.").arg(key)};
    }
    // The handle is reset before the key is deleted by its path.
    opened.reset();
    // RegDeleteTree takes the key itself along with its subkeys.
    const LONG code = sizes.subkeys > 0
                          ? RegDeleteTreeA(HKEY_LOCAL_MACHINE, access.native().constData())
                          : RegDeleteKeyA(HKEY_LOCAL_MACHINE, access.native().constData());
    return code == ERROR_SUCCESS ? RegResult{} : systemFailure(code, key, true);
}

}  // namespace pendra::platform
