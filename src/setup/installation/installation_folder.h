#pragma once

#include <QString>

#include <optional>

namespace pendra::setup {

// Whether the text holds a line break or another control character, which would let a value
// written into a settings, registry or ODBC file add lines of its own.
bool hasControlCharacters(const QString& text);

// Why the folder cannot be the installation folder, as a German message naming it; nothing
// when it can. It must be absolute, without "." or ".." levels or control characters, and
// not one of the system's own folders as the platform names them (the root, "/etc", "/usr", a
// home folder, anything below "/proc", ...; on Windows the drive roots, the Windows folder,
// the program and profile folders); an existing folder is judged by what it resolves to as
// well.
// Also refused: a ";" (the search path's separator), a name longer than the registry and the
// record hold, and, for the administrator, a folder or a level above it that someone else may
// change.
std::optional<QString> refusedInstallationFolder(const QString& folder);

// Why the setup must not run as the administrator with this environment, as a German message;
// nothing when it may. The temporary folder, the system root and the ODBC configuration must
// be the administrator's alone: whatever someone else may change there could make the setup
// write elsewhere or start another user's program.
std::optional<QString> refusedEnvironment();

}  // namespace pendra::setup
