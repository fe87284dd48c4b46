#pragma once

#include <QString>
#include <QStringList>

namespace pendra::platform {

// Folders of the machine the suite runs on. Each getter takes the size of the caller's buffer
// and returns the empty text when the folder cannot be determined or does not fit, so callers
// can report the failure.

// On Windows the drive of the Windows folder ("C:\"). Elsewhere the folder named by
// PENDRA_SYSTEM_ROOT; without that variable a per-user folder under the XDG data home. A
// variable that is set but empty means no system root.
QString systemRoot();

// The Windows folder: the system's own on Windows, elsewhere <system root>/Windows. The
// settings file the transfer program reads lives there.
QString getWindowsDirectory(int bufferSize);

// The process's working directory.
QString getCurrentDirectory(int bufferSize);

// The folder for temporary files (honours TMPDIR).
QString getTempPath(int bufferSize);

// The home folders of the machine's users and of this process (HOME), cleaned of "." and
// "..", links not resolved: folders an installer must never take as its own.
QStringList homeFolders();

// Whether the folder (absolute, cleaned, "/" between levels) is one of the system's own that an
// installation may never take as its folder: the root and the system's folders, the users'
// folders, and anything below the kernel's or the Windows folder.
bool isSystemFolder(const QString& folder);

// A folder of its own that the refusal of a system folder suggests instead.
QString exampleInstallationFolder();

}  // namespace pendra::platform
