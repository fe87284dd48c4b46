#include "setup/installation_folder.h"

#include "platform/system_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace pendra::setup {

namespace {

const QStringList kSystemFolders = {
    QStringLiteral("/"),         QStringLiteral("/bin"),       QStringLiteral("/boot"),
    QStringLiteral("/dev"),      QStringLiteral("/etc"),       QStringLiteral("/home"),
    QStringLiteral("/opt"),      QStringLiteral("/proc"),      QStringLiteral("/root"),
    QStringLiteral("/run"),      QStringLiteral("/sbin"),      QStringLiteral("/srv"),
    QStringLiteral("/sys"),      QStringLiteral("/tmp"),       QStringLiteral("/usr"),
    QStringLiteral("/var"),      QStringLiteral("/mnt"),       QStringLiteral("/media"),
    QStringLiteral("/usr/bin"),  QStringLiteral("/usr/lib"),   QStringLiteral("/usr/local"),
    QStringLiteral("/usr/sbin"), QStringLiteral("/usr/share"), QStringLiteral("/var/lib"),
};
const QStringList kKernelFolders = {QStringLiteral("/proc"), QStringLiteral("/sys"),
                                    QStringLiteral("/dev")};

bool isHomeFolder(const QString& folder) {
    return platform::homeFolders().contains(folder);
}

// "/lib", "/lib32", "/lib64", "/libx32" and their kind.
bool isLibraryFolder(const QString& folder) {
    return folder.startsWith(QStringLiteral("/lib")) && !folder.mid(1).contains(QLatin1Char('/'));
}

bool isSystemFolder(const QString& folder) {
    if (kSystemFolders.contains(folder) || isLibraryFolder(folder) || isHomeFolder(folder)) {
        return true;
    }
    for (const QString& kernel : kKernelFolders) {
        if (folder.startsWith(kernel + QLatin1Char('/'))) {
            return true;
        }
    }
    return false;
}

bool hasDotLevels(const QString& folder) {
    for (const QString& level : folder.split(QLatin1Char('/'))) {
        if (level == QLatin1String(".") || level == QLatin1String("..")) {
            return true;
        }
    }
    return false;
}

QString refusal(const QString& folder, const char* why) {
    return QStringLiteral("Der Ordner \"%1\" kann nicht Installationsordner sein: %2")
        .arg(folder, QString::fromUtf8(why));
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
        return refusal(folder, "Er enthält einen Zeilenumbruch oder ein Steuerzeichen.");
    }
    if (!folder.startsWith(QLatin1Char('/')) || hasDotLevels(folder)) {
        return refusal(folder,
                       "Bitte einen vollständigen Pfad ab \"/\" ohne \".\" und \"..\" angeben.");
    }
    const QString clean = QDir::cleanPath(folder);
    const QString resolved = QFileInfo(clean).canonicalFilePath();
    if (isSystemFolder(clean) || (!resolved.isEmpty() && isSystemFolder(resolved))) {
        return refusal(folder,
                       "Er ist ein Ordner des Systems. Bitte einen eigenen Unterordner "
                       "wählen, z. B. \"/opt/Pendra\".");
    }
    return std::nullopt;
}

}  // namespace pendra::setup
