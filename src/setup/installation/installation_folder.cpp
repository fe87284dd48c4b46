/*
 * Decides whether a chosen folder may become the installation folder, and whether the system
 * around the setup lets the administrator run it, giving a German reason or nothing.
 * refusedInstallationFolder runs its checks in a fixed order: control characters, then an absolute
 * path without dot levels, then the name rules, then system folders, then levels others may
 * change. It stops at the first check that fails, so the message gives one reason.
 * refusedEnvironment applies the same ownership check to the temporary folder, the system root and
 * the ODBC configuration files, and messages go through refusal or changeableByOthers so they
 * share one form.
 */
#include "setup/installation/installation_folder.h"

#include "platform/odbc_installer.h"
#include "platform/paths.h"
#include "platform/safe_files.h"
#include "platform/system_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <utility>

namespace pendra::setup {

namespace {

// Only whole levels count, so "/opt/./x" is refused while a level named "a..b" is not.
bool hasDotLevels(const QString& folder) {
    const QStringList levels = platform::folderLevels(folder);
    return levels.contains(QStringLiteral(".")) || levels.contains(QStringLiteral(".."));
}

// The root users are asked to begin at: "/" here, the drive ("C:\") on Windows.
QString exampleRoot() {
    return platform::nativePath(platform::rootOf(platform::exampleInstallationFolder()));
}

// Every refusal of a folder has this form: the folder as typed, then the reason.
QString refusal(const QString& folder, const QString& why) {
    return QStringLiteral("Der Ordner \"%1\" kann nicht Installationsordner sein: %2")
        .arg(folder, why);
}

// Room for the longest path below the folder on Windows (260 characters) and for the folder
// in the registry's search path (1023 bytes) beside what is there.
constexpr qsizetype kLongestFolder = 200;

// A ";" would split the folder into two entries of the search path, which no uninstall could
// take away again; a longer name would not fit where the setup records it.
std::optional<QString> refusedName(const QString& folder) {
    if (folder.contains(QLatin1Char(';'))) {
        return refusal(folder, QStringLiteral("Er enthält ein Semikolon (;)."));
    }
    // The length is counted in QString characters, so a folder of 200 characters passes and one of
    // 201 is refused.
    if (folder.size() > kLongestFolder) {
        return refusal(folder,
                       QStringLiteral("Sein Name ist länger als %1 Zeichen.").arg(kLongestFolder));
    }
    return std::nullopt;
}

// `what` fills the sentence, and the level that was found is shown in the platform's own
// separators.
QString changeableByOthers(const QString& level, const QString& what) {
    return QStringLiteral(
               "Andere Benutzer als der Administrator dürfen %1 ändern (%2). Das "
               "Setup wird nicht ausgeführt.")
        .arg(what, platform::nativePath(level));
}

}  // namespace

// The Other_Control category takes in characters such as "\n", "\r" and "\t"; the Unicode line and
// paragraph separators are tested on their own because they are not in that category. Empty text
// gives false.
bool hasControlCharacters(const QString& text) {
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator) {
            return true;
        }
    }
    return false;
}

std::optional<QString> refusedInstallationFolder(const QString& folder) {
    if (hasControlCharacters(folder)) {
        return refusal(folder,
                       QStringLiteral("Er enthält einen Zeilenumbruch oder ein Steuerzeichen."));
    }
    if (!platform::isAbsolutePath(folder) || hasDotLevels(folder)) {
        return refusal(folder, QStringLiteral("Bitte einen vollständigen Pfad ab \"%1\" ohne \".\" "
                                              "und \"..\" angeben.")
                                   .arg(exampleRoot()));
    }
    if (const auto refused = refusedName(folder)) {
        return refused;
    }
    // Existing folders are judged by their cleaned name and by their canonical form, so a link
    // that resolves to a system folder is refused. canonicalFilePath is empty for a path that does
    // not exist yet, so a folder still to be made is judged by its name alone.
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(folder));
    const QString resolved = QFileInfo(clean).canonicalFilePath();
    if (platform::isSystemFolder(clean) ||
        (!resolved.isEmpty() && platform::isSystemFolder(resolved))) {
        return refusal(folder, QStringLiteral("Er ist ein Ordner des Systems. Bitte einen eigenen "
                                              "Unterordner wählen, z. B. \"%1\".")
                                   .arg(platform::exampleInstallationFolder()));
    }
    // An empty level means the check found nothing; any other level is named in the message.
    if (const QString level = platform::levelOthersMayChange(clean); !level.isEmpty()) {
        return refusal(folder, changeableByOthers(level, QStringLiteral("ihn oder einen Ordner "
                                                                        "darüber")));
    }
    return std::nullopt;
}

// The places are checked in order, the temporary folder, then the system root, then each
// configuration file; the first level found ends the check.
std::optional<QString> refusedEnvironment() {
    const std::pair<QString, QString> places[] = {
        {QDir::tempPath(), QStringLiteral("den temporären Ordner")},
        {platform::systemRoot(), QStringLiteral("den Systemordner")},
    };
    for (const auto& [place, what] : places) {
        if (const QString level = platform::levelOthersMayChange(place); !level.isEmpty()) {
            return changeableByOthers(level, what);
        }
    }
    for (const QString& file : platform::systemConfigurationFiles()) {
        if (const QString level = platform::levelOthersMayChange(file); !level.isEmpty()) {
            return changeableByOthers(level, QStringLiteral("die ODBC-Konfiguration"));
        }
    }
    return std::nullopt;
}

}  // namespace pendra::setup
