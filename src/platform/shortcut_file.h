#pragma once

#include <QString>

namespace pendra::platform {

struct Shortcut {
    QString target;
    QString description;
    QString arguments;
    QString workingDirectory;
    QString iconFile;
    int iconIndex = 0;
};

// Saves a shortcut file under that name, replacing one found there; whether it was saved. On
// Windows a shell link (".lnk"). Elsewhere a Desktop Entry with ".desktop" in place of ".lnk":
// Name = description, Exec = target and arguments, Path = working folder, Icon = icon file;
// the icon index has no counterpart there.
bool saveShortcut(const QString& shortcutPath, const Shortcut& shortcut);

// The file a shortcut of that name is saved in: the name itself on Windows, elsewhere the
// Desktop Entry's.
QString shortcutFilePath(const QString& shortcutPath);

// Deletes the file saved for that name; whether it was deleted.
bool deleteShortcut(const QString& shortcutPath);

}  // namespace pendra::platform
