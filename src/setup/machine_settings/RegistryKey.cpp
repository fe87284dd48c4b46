/*
 * Addresses registry keys below one base path in the system store, opening the store anew for each
 * operation. Every operation builds its full key from the base path and a subkey through keyPath,
 * and hands the store's result to failed, which sets the sticky error flag that TakeError later
 * returns and clears.
 */
#include "setup/machine_settings/RegistryKey.h"

#include "platform/codepage.h"

#include <utility>

namespace pendra::setup {

using platform::RegistryStore;
using platform::RegResult;
using platform::RegType;
using platform::RegValue;

// The store holds HKEY_LOCAL_MACHINE only, the one root the setup uses.
void RegistryKey::SetKey(Root /*root*/, const QString& path) {
    // Dropping one trailing backslash keeps keyPath from doubling it: "Software\Pendra\" becomes
    // "Software\Pendra".
    path_ = path.endsWith(QLatin1Char('\\')) ? path.chopped(1) : path;
}

// With base "Software\Pendra", both "Setup" and "\Setup" give "Software\Pendra\Setup".
QString RegistryKey::keyPath(const QString& subkey) const {
    return subkey.startsWith(QLatin1Char('\\')) ? path_ + subkey
                                                : path_ + QLatin1Char('\\') + subkey;
}

bool RegistryKey::failed(const RegResult& result) {
    if (result.ok()) {
        return false;
    }
    error_ = true;
    return true;
}

QString RegistryKey::ReadString(const QString& subkey, const QString& valueName) {
    RegType type = RegType::String;
    return ReadString(subkey, valueName, &type);
}

QString RegistryKey::ReadString(const QString& subkey, const QString& valueName, RegType* type) {
    RegValue value;
    // A value longer than kBufferSize bytes fails like a store error, setting the flag and
    // returning readFailed, with type untouched.
    if (failed(RegistryStore::system().queryValue(keyPath(subkey), valueName, &value)) ||
        value.data.size() > kBufferSize) {
        error_ = true;
        return readFailed();
    }
    *type = value.type;
    return value.text();
}

void RegistryKey::WriteString(const QString& subkey, const QString& valueName, const QString& data,
                              RegType type) {
    // The data and its terminating NUL must fit the buffer they pass through.
    if (platform::toAnsi(data).size() >= kBufferSize) {
        error_ = true;
        return;
    }
    RegistryStore store = RegistryStore::system();
    const QString key = keyPath(subkey);
    // Creating the key first lets a value be written below a subkey that does not exist yet.
    if (failed(store.createKey(key))) {
        return;
    }
    failed(store.setValue(key, valueName, RegValue::fromText(data, type)));
}

void RegistryKey::DeleteKey(const QString& subkey) {
    RegistryStore store = RegistryStore::system();
    // Only the base key is checked; a missing base key sets the error flag without deleting
    // anything.
    if (failed(store.keyExists(path_))) {
        return;
    }
    failed(store.deleteKey(keyPath(subkey)));
}

int RegistryKey::DeleteValue(const QString& subkey, const QString& valueName) {
    return failed(RegistryStore::system().deleteValue(keyPath(subkey), valueName)) ? -1 : 0;
}

int RegistryKey::HasSubkeys(const QString& subkey) {
    QStringList names;
    if (failed(RegistryStore::system().subkeys(keyPath(subkey), &names))) {
        return -1;
    }
    return names.isEmpty() ? 0 : 1;
}

bool RegistryKey::TakeError() {
    return std::exchange(error_, false);
}

}  // namespace pendra::setup
