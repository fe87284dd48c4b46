/*
 * Checks the folder the user typed before it becomes the installation folder.
 * refusedInstallationFolder returns a German refusal that names the folder and the reason, or
 * nothing when the folder is accepted. The checks run in order: control characters first, then an
 * absolute path without "." or ".." levels, then whether the cleaned path, or its resolved target,
 * is a system folder.
 */
#include "setup/installation_folder.h"

#include "platform/paths.h"
#include "platform/safe_files.h"
#include "platform/system_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace pendra::setup {

namespace {

bool hasDotLevels(const QString& folder) {
    const QStringList levels = platform::folderLevels(folder);
    return levels.contains(QStringLiteral(".")) || levels.contains(QStringLiteral(".."));
}

// The root users are asked to begin at: "/" here, the drive ("C:\") on Windows.
QString exampleRoot() {
    return platform::nativePath(platform::rootOf(platform::exampleInstallationFolder()));
}

QString refusal(const QString& folder, const QString& why) {
    return QStringLiteral("Der Ordner \"%1\" kann nicht Installationsordner sein: %2")
        .arg(folder, why);
}

}  // namespace

// Line and paragraph separators are checked apart from the rest because they do not fall in the
// Other_Control category.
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
    // The dot levels are looked for in the raw text, before cleanPath below would fold them away.
    if (!platform::isAbsolutePath(folder) || hasDotLevels(folder)) {
        return refusal(folder, QStringLiteral("Bitte einen vollständigen Pfad ab \"%1\" ohne \".\" "
                                              "und \"..\" angeben.")
                                   .arg(exampleRoot()));
    }
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(folder));
    // canonicalFilePath is empty for a folder that does not exist yet, and then only the cleaned
    // path is checked. For an existing link, the resolved target catches a system folder reached
    // through it.
    const QString resolved = QFileInfo(clean).canonicalFilePath();
    if (platform::isSystemFolder(clean) ||
        (!resolved.isEmpty() && platform::isSystemFolder(resolved))) {
        return refusal(folder, QStringLiteral("Er ist ein Ordner des Systems. Bitte einen eigenen "
                                              "Unterordner wählen, z. B. \"%1\".")
                                   .arg(platform::exampleInstallationFolder()));
    }
    return std::nullopt;
}

}  // namespace pendra::setup
