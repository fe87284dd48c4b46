/*
 * Writes, finds and deletes a shortcut as a freedesktop Desktop Entry file in place of a Windows
 * shell link. saveShortcut maps the name to its ".desktop" path through shortcutFilePath and
 * builds the text with desktopEntry, which quotes each Exec word with execWord and escapes every
 * value with escapedValue. It then writes a temporary file in the same folder and renames it over
 * that path. deleteShortcut uses the same mapping, so both always agree on the file.
 */
#include "platform/shortcut_file.h"

#include "platform/paths.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>

namespace pendra::platform {

namespace {

// The escapes of a Desktop Entry value of type string.
QString escapedValue(const QString& value) {
    // Backslash, newline, tab and carriage return each become a two-character escape, and all
    // other characters pass unchanged, so "a\b" becomes "a\\b".
    QString escaped;
    for (const QChar c : value) {
        switch (c.unicode()) {
            case '\\':
                escaped += QLatin1String("\\\\");
                break;
            case '\n':
                escaped += QLatin1String("\\n");
                break;
            case '\t':
                escaped += QLatin1String("\\t");
                break;
            case '\r':
                escaped += QLatin1String("\\r");
                break;
            default:
                escaped += c;
        }
    }
    // Only a leading space is escaped, as "\s", because spaces inside the value are kept as they
    // are.
    if (escaped.startsWith(QLatin1Char(' '))) {
        escaped.replace(0, 1, QLatin1String("\\s"));
    }
    return escaped;
}

// One word of an Exec line: quoted when it holds a reserved character, "%" doubled so that it
// is no field code.
QString execWord(const QString& word) {
    // An empty word is quoted too, so that it stays a distinct "" argument and does not vanish.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    const bool quote = word.isEmpty() || std::any_of(word.begin(), word.end(),
                                                     [](QChar c) { return reserved.contains(c); });
    QString text;
    for (const QChar c : word) {
        // Inside quotes only the double quote, backtick, dollar and backslash get a backslash, so
        // the word a b$ becomes "a b\$".
        if (quote && QStringLiteral("\"`$\\").contains(c)) {
            text += QLatin1Char('\\');
        }
        // "%" is doubled whether or not the word is quoted, so 50% becomes 50%%.
        text += c == QLatin1Char('%') ? QStringLiteral("%%") : QString(c);
    }
    return quote ? QLatin1Char('"') + text + QLatin1Char('"') : text;
}

// The Exec line passes through execWord and then escapedValue, so a quoting backslash is doubled
// again: the argument a\b becomes "a\\b" and then "a\\\\b".
QByteArray desktopEntry(const Shortcut& shortcut) {
    QStringList exec = {execWord(shortcut.target)};
    // The arguments are split by QProcess's quoting rules and then quoted again for Exec, and an
    // empty argument text adds no words.
    for (const QString& word : QProcess::splitCommand(shortcut.arguments)) {
        exec.append(execWord(word));
    }
    QString entry = QStringLiteral("[Desktop Entry]\nType=Application\n");
    entry += QStringLiteral("Name=%1\n").arg(escapedValue(shortcut.description));
    entry += QStringLiteral("Exec=%1\n").arg(escapedValue(exec.join(QLatin1Char(' '))));
    // Name and Exec are always written, even when empty, but Path and Icon only when they are set.
    if (!shortcut.workingDirectory.isEmpty()) {
        entry += QStringLiteral("Path=%1\n").arg(escapedValue(shortcut.workingDirectory));
    }
    if (!shortcut.iconFile.isEmpty()) {
        entry += QStringLiteral("Icon=%1\n").arg(escapedValue(shortcut.iconFile));
    }
    return entry.toUtf8();
}

}  // namespace

QString shortcutFilePath(const QString& shortcutPath) {
    const QString link = QStringLiteral(".lnk");
    // The ".lnk" suffix is cut off in any case before ".desktop" is added, so both "Start.LNK" and
    // "Start" give "Start.desktop".
    const QString base = shortcutPath.endsWith(link, Qt::CaseInsensitive)
                             ? shortcutPath.chopped(link.size())
                             : shortcutPath;
    return resolvePath(base + QStringLiteral(".desktop"));
}

bool saveShortcut(const QString& shortcutPath, const Shortcut& shortcut) {
    const QString path = shortcutFilePath(shortcutPath);
    // A new file renamed into place: an entry or a link found there is replaced, never
    // written through.
    QTemporaryFile file(QFileInfo(path).absolutePath() + QStringLiteral("/.pendra-XXXXXX"));
    // The temporary file lies in the target's folder so that the rename stays on one file system.
    const QByteArray entry = desktopEntry(shortcut);
    // On a short write or a failed flush the QTemporaryFile is still set to remove itself, so the
    // partial file is deleted when it goes out of scope.
    if (!file.open() || file.write(entry) != entry.size() || !file.flush()) {
        return false;
    }
    // Desktops start only entries that are executable.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                        QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                        QFileDevice::ExeOther);
    if (std::rename(QFile::encodeName(file.fileName()).constData(),
                    QFile::encodeName(path).constData()) != 0) {
        return false;
    }
    // Auto-removal is turned off only after a successful rename, because the temporary name no
    // longer exists by then.
    file.setAutoRemove(false);
    return true;
}

bool deleteShortcut(const QString& shortcutPath) {
    // Removes the mapped file, so "Start.lnk" deletes "Start.desktop", and the result is false
    // when that file is absent or cannot be removed.
    return QFile::remove(shortcutFilePath(shortcutPath));
}

}  // namespace pendra::platform
