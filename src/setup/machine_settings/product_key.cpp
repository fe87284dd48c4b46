/*
 * Reads and writes the values of the product's registry key below the local machine: the
 * application marker, the installation folder and a "Ja"/"Nein" flag for each component. Every
 * reader and writer opens the key afresh through productKey(). A value that cannot be read either
 * compares unequal to its marker or is replaced by RegistryKey::readFailed(), so it counts as
 * absent. The removal functions address the key by literal subkey paths below the maker's key, not
 * through common::productKey().
 */
#include "setup/machine_settings/product_key.h"

#include "common/product_key_path.h"
#include "platform/paths.h"
#include "setup/installation/installation_folder.h"
#include "setup/machine_settings/RegistryKey.h"

#include <utility>

namespace pendra::setup {

namespace {

const QString kMaker = QStringLiteral("Software\\velmora systeme gmbh");

// Any component other than Datev maps to the value "Online".
QString valueName(Component component) {
    return component == Component::Datev ? QStringLiteral("Datev") : QStringLiteral("Online");
}

RegistryKey productKey() {
    RegistryKey key;
    key.SetKey(RegistryKey::Root::LocalMachine, common::productKey());
    return key;
}

QString readProductValue(const QString& name) {
    return productKey().ReadString(QString(), name);
}

}  // namespace

bool mainApplicationInstalled() {
    return readProductValue(QStringLiteral("Anwendung")) == QLatin1String("Pendra.mde");
}

bool componentInstalled(Component component) {
    return readProductValue(valueName(component)) == QLatin1String("Ja");
}

QString installationPath() {
    // A value written by hand that is no absolute folder counts as missing: it must never be
    // mistaken for one.
    const QString path = readProductValue(QStringLiteral("Path"));
    // An empty or relative path, or one with a control character, comes back as the read-failure
    // marker, so callers test one value.
    return platform::isAbsolutePath(path) && !hasControlCharacters(path)
               ? path
               : RegistryKey::readFailed();
}

bool writeMainInstallation(const QString& installDir) {
    RegistryKey key = productKey();
    // Both component flags are reset to "Nein", so a fresh main installation marks neither
    // component as installed.
    const std::pair<QString, QString> values[] = {
        {QStringLiteral("Anwendung"), QStringLiteral("Pendra.mde")},
        {QStringLiteral("Path"), platform::trimmedFolder(installDir)},
        {QStringLiteral("Datev"), QStringLiteral("Nein")},
        {QStringLiteral("Online"), QStringLiteral("Nein")},
    };
    for (const auto& [name, value] : values) {
        key.WriteString(QString(), name, value);
        // Values written before a failure stay written.
        if (key.TakeError()) {
            return false;
        }
    }
    return true;
}

bool writeComponentInstalled(Component component) {
    RegistryKey key = productKey();
    key.WriteString(QString(), valueName(component), QStringLiteral("Ja"));
    return !key.TakeError();
}

void removeComponent(Component component) {
    RegistryKey key;
    key.SetKey(RegistryKey::Root::LocalMachine, kMaker);
    key.DeleteValue(QStringLiteral("Pendra\\1.0"), valueName(component));
}

void removeMainInstallation() {
    RegistryKey key;
    key.SetKey(RegistryKey::Root::LocalMachine, QStringLiteral("Software"));
    // Deepest key first, then its parent; the maker's key is deleted only when HasSubkeys reports
    // zero, so other keys below it stay.
    key.DeleteKey(QStringLiteral("velmora systeme gmbh\\Pendra\\1.0"));
    key.DeleteKey(QStringLiteral("velmora systeme gmbh\\Pendra"));
    if (key.HasSubkeys(QStringLiteral("velmora systeme gmbh")) == 0) {
        key.DeleteKey(QStringLiteral("velmora systeme gmbh"));
    }
}

}  // namespace pendra::setup
