#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/system_handle.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace pendra::platform {

// File work for a program that runs as administrator: entries are reached from an open folder
// without following a link (a symbolic link, or any reparse point on Windows), so that a link
// placed by someone else never makes it read, write or remove something else. Only the link
// itself may be removed. Error numbers are errno values on every platform, 0 meaning success.

enum class EntryKind { Missing, File, Folder, Link, Other };

struct EntryStatus {
    EntryKind kind = EntryKind::Missing;
    int error = 0;  // why the entry is missing
    // The entry's identity: its file system and its number there.
    std::uint64_t device = 0;
    std::uint64_t index = 0;
    // Permission bits where the platform has them (0644, ...); derived from the read-only
    // attribute on Windows.
    int permissions = 0;
    // Owned by the administrator or by the user running the program.
    bool trustedOwner = false;
};

// A regular file opened without following a link.
class SafeFile {
public:
    SafeFile() = default;
    // Made by the platform layer: an open file, or the error number that prevented it.
    SafeFile(SystemHandle handle, int error) : handle_(std::move(handle)), error_(error) {}

    // Opens an existing file for reading; a link in the last level is not opened.
    static SafeFile openForReading(const QString& path);
    // Opens the file for appending; `mustBeNew` fails when it exists already. A link in the
    // last level is not opened.
    static SafeFile openForAppending(const QString& path, bool mustBeNew, int permissions);

    bool isOpen() const { return handle_.isValid(); }
    int error() const { return error_; }
    EntryStatus status() const;
    // Bytes read, 0 at the end, -1 on failure (then error() says why).
    [[nodiscard]] std::int64_t read(char* buffer, std::int64_t size);
    // Everything up to the end; nothing when a read fails.
    [[nodiscard]] std::optional<QByteArray> readAll();
    [[nodiscard]] int writeAll(const QByteArray& data);
    // The written data on disk.
    [[nodiscard]] int sync();
    // Permission bits where the platform has them; elsewhere only "writable by its owner".
    [[nodiscard]] int setPermissions(int permissions);

private:
    SystemHandle handle_;
    int error_ = 0;
};

// An open folder, held while entries below it are worked on.
class SafeFolder {
public:
    SafeFolder() = default;
    // Made by the platform layer: an open folder, or the error number that prevented it. The
    // path is where the system resolved the folder to, for a platform that reaches the entries
    // by their path; empty where they are reached from the handle itself.
    SafeFolder(SystemHandle handle, int error, QString path = {})
        : handle_(std::move(handle)), path_(std::move(path)), error_(error) {}

    // Opens the folder of that path. Links on the way are the caller's choice and followed;
    // with `lastMayBeLink` false a link in the last level is not.
    static SafeFolder open(const QString& path, bool lastMayBeLink);

    bool isOpen() const { return handle_.isValid(); }
    int error() const { return error_; }
    EntryStatus status() const;

    // The same folder opened once more.
    SafeFolder duplicate() const;
    // The subfolder of that name; not opened when it is a link.
    SafeFolder folder(const QString& name) const;
    // What the entry is, without following a link.
    EntryStatus status(const QString& name) const;
    // The names of the entries, "." and ".." left out.
    [[nodiscard]] int entries(QStringList& names) const;

    SafeFile openForReading(const QString& name) const;
    // A new file under that name, never one that exists or a link.
    SafeFile createFile(const QString& name, int permissions) const;
    [[nodiscard]] int makeFolder(const QString& name) const;
    // Removes a file or a link (only the link, whatever it points to).
    [[nodiscard]] int removeFile(const QString& name) const;
    // Removes an empty subfolder.
    [[nodiscard]] int removeFolder(const QString& name) const;
    // Renames an entry within the folder; a file or link under the new name is replaced, not
    // written through.
    [[nodiscard]] int rename(const QString& from, const QString& to) const;
    // Writes the contents as a new file under a temporary name (the permissions as the umask
    // leaves them) and renames it over the name: a file there is replaced, a link too, and
    // nothing is ever written through one. 0 on success; on failure the old entry stays.
    [[nodiscard]] int replaceFile(const QString& name, const QByteArray& contents,
                                  int permissions) const;
    // Where the link points; empty when it is none.
    QByteArray linkTarget(const QString& name) const;
    [[nodiscard]] int makeLink(const QString& name, const QByteArray& target) const;

private:
    SystemHandle handle_;
    QString path_;
    int error_ = 0;
};

// What the entry of that path is, without following a link in its last level.
EntryStatus entryStatus(const QString& path);
// Removes a file or a link (only the link itself).
[[nodiscard]] int removeFile(const QString& path);
// Removes an empty folder.
[[nodiscard]] int removeFolder(const QString& path);
// Makes one folder; EEXIST when something of that name exists.
[[nodiscard]] int makeFolder(const QString& path);
// Makes the folder the process's working folder.
[[nodiscard]] int changeWorkingFolder(const QString& path);
// The root the absolute path begins at ("/", "C:/"), with forward slashes; empty for a
// relative path.
QString rootOf(const QString& path);

// When this program runs as the administrator: the first level of the path, or of what its
// deepest existing level resolves to, that someone else may change (owned by another user, or
// writable by group or others without the sticky bit), "/" between levels; the path itself
// when it is a file of that kind. Empty when there is none, and always when the program runs
// as an ordinary user, whose own folders are his to change. On Windows always empty: there
// the access lists decide.
QString levelOthersMayChange(const QString& path);

// Gives every file and folder this process and the programs it starts make from now on the
// modes an installation needs, whatever the administrator's own setting: folders 0755, files
// 0644 (programs 0755), never writable by group or others. Access lists do this on Windows.
void useInstallationModes();

// A new folder in the temporary folder under a name nobody could have taken before, usable
// only by the user running the program (and the administrators); empty when it cannot be
// made.
QString makePrivateTemporaryFolder(const QString& prefix);

}  // namespace pendra::platform
