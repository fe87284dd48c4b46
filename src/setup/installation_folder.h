#pragma once

#include <QString>

#include <optional>

namespace pendra::setup {

// Whether the text holds a line break or another control character, which would let a value
// written into a settings, registry or ODBC file add lines of its own.
bool hasControlCharacters(const QString& text);

// Why the folder cannot be the installation folder, as a German message naming it; nothing
// when it can. It must be absolute, without "." or ".." levels or control characters, and
// neither one of the system's own folders (the root, "/etc", "/usr", a home folder, ...)
// nor below "/proc", "/sys" or "/dev"; an existing folder is judged by what it resolves to
// as well.
std::optional<QString> refusedInstallationFolder(const QString& folder);

}  // namespace pendra::setup
