/*
 * Wraps shortcut creation and deletion so the platform's bool comes back as 1 or 0.
 * GetCommonFolder reads one named value from the Explorer Shell Folders key under the local
 * machine.
 */
#include "setup/installation/shortcut.h"

#include "platform/paths.h"
#include "platform/shortcut_file.h"
#include "setup/machine_settings/RegistryKey.h"

namespace pendra::setup {

int CreateShortcut(const QString& targetPath, const QString& shortcutPath,
                   const QString& description, const QString& arguments,
                   const QString& workingDirectory, const QString& iconFile, int iconIndex) {
    return platform::saveShortcut(shortcutPath, {targetPath, description, arguments,
                                                 workingDirectory, iconFile, iconIndex})
               ? 1
               : 0;
}

int DeleteShortcut(const QString& shortcutPath) {
    return platform::deleteShortcut(shortcutPath) ? 1 : 0;
}

QString GetCommonFolder(const QString& name) {
    RegistryKey key;
    key.SetKey(RegistryKey::Root::LocalMachine,
               QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell "
                              "Folders"));
    const QString folder = key.ReadString(QString(), name);
    // A read error yields an empty string, which callers take to mean that the folder is missing.
    if (key.TakeError()) {
        return {};
    }
    // Trailing separators are stripped so that callers can append names with joinPath.
    return platform::withoutTrailingSeparators(folder);
}

}  // namespace pendra::setup
