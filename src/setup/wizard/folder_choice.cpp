/*
 * Works out the installation folder the folder page proposes, from the Windows registry, and
 * decides whether a name typed for a new folder in the folder tree is taken and in what form.
 */
#include "setup/wizard/folder_choice.h"

#include "platform/paths.h"
#include "setup/machine_settings/RegistryKey.h"

namespace pendra::setup {

QString proposedInstallationFolder() {
    RegistryKey key;
    key.SetKey(RegistryKey::Root::LocalMachine,
               QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion"));
    const QString value = key.ReadString(QString(), QStringLiteral("ProgramFilesDir"));
    // Any read error gives an empty proposal, whatever value came back.
    if (key.TakeError()) {
        return {};
    }
    // For example "C:\Program Files\" becomes "C:\Program Files" and then "C:\Program
    // Files\Pendra\"; an empty value stays empty and gets no "Pendra" added.
    const QString folder = platform::withoutTrailingSeparators(platform::nativePath(value));
    const QChar separator = platform::folderSeparator();
    return folder.isEmpty() ? folder : folder + separator + QStringLiteral("Pendra") + separator;
}

std::optional<QString> acceptedFolderName(const QString& text, bool hasParent,
                                          const QStringList& childNames) {
    // The whole text is checked before trimming, so one such character anywhere refuses the name.
    static const QString kRefused = QStringLiteral(":\\/*?\"<>|");
    for (const QChar c : text) {
        if (kRefused.contains(c)) {
            return std::nullopt;
        }
    }
    QString name = text;
    // Only trailing spaces go: "Daten  " becomes "Daten", while "  Daten" keeps its leading
    // blanks, and "   " becomes empty and is refused below.
    while (name.endsWith(QLatin1Char(' '))) {
        name.chop(1);
    }
    // "." and ".." name no folder of their own but this one and its parent.
    if (!hasParent || childNames.contains(name) || name.isEmpty() || name == QLatin1String(".") ||
        name == QLatin1String("..")) {
        return std::nullopt;
    }
    return name;
}

}  // namespace pendra::setup
