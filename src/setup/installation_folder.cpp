#include "setup/installation_folder.h"

#include "platform/safe_files.h"
#include "platform/system_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace pendra::setup {

namespace {

bool hasDotLevels(const QString& folder) {
    for (const QString& level : folder.split(QLatin1Char('/'))) {
        if (level == QLatin1String(".") || level == QLatin1String("..")) {
            return true;
        }
    }
    return false;
}

QString refusal(const QString& folder, const QString& why) {
    return QStringLiteral("Der Ordner \"%1\" kann nicht Installationsordner sein: %2")
        .arg(folder, why);
}

}  // namespace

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
    const QString levels = QDir::fromNativeSeparators(folder);
    if (platform::rootOf(levels).isEmpty() || hasDotLevels(levels)) {
        return refusal(folder,
                       QStringLiteral("Bitte einen vollständigen Pfad ab \"/\" ohne \".\" und "
                                      "\"..\" angeben."));
    }
    const QString clean = QDir::cleanPath(levels);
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
