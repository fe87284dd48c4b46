#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

namespace pendra::platform {

// File names are matched without regard to case, as on the system the suite's files come
// from: each component of the path is taken as written when it exists, else as the first
// entry of its folder whose name matches it without regard to case. Components that match
// nothing stay as written, so a new file gets the name the caller gave.
QString resolvePath(const QString& path);

// Whether a regular file exists under that name, letter case aside.
bool fileExists(const QString& path);

// How two spellings of one path compare: without regard to letter case on Windows, where the
// file system does so, exactly elsewhere.
Qt::CaseSensitivity pathCase();

// Joins a folder and a name with exactly one separator between them.
QString joinPath(const QString& folder, const QString& name);

// The separator between folder levels as users read it: "\" on Windows, "/" elsewhere.
QChar folderSeparator();

// Whether the character separates folder levels; Windows takes "/" as well as "\".
bool isFolderSeparator(QChar c);

// How many leading characters of the path name its root: "/" here; on Windows a drive "C:\"
// or a share "\\server\share\". 0 when the path does not begin at a root.
qsizetype rootLength(const QString& path);

// Whether the path begins at a root (see rootLength).
bool isAbsolutePath(const QString& path);

// The path as users read it and as the registry and settings files keep it: with
// backslashes on Windows, unchanged elsewhere.
QString nativePath(const QString& path);

// The path with every trailing separator removed: "/" becomes empty, "C:\" becomes "C:".
QString withoutTrailingSeparators(const QString& path);

// The path with trailing separators removed unless they belong to its root: "/" and "C:\"
// stay as they are.
QString trimmedFolder(const QString& path);

// The names between the separators, in order; empty names left out.
QStringList folderLevels(const QString& path);

// The path with trailing separators removed and one native separator appended.
QString withTrailingSeparator(const QString& path);

// The drives the folder tree shows at its root, named as it shows them: "/" here, the fixed
// drives' letters with a colon ("C:", "D:") on Windows.
QStringList fixedDrives();

}  // namespace pendra::platform
