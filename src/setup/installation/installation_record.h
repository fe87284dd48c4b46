#pragma once

#include "platform/safe_files.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

namespace pendra::setup {

// What the main installation put on the machine: the folders it made, the files it copied
// from the medium with a fingerprint of each copy, and its settings file. The uninstall takes
// exactly that away, so that nothing it did not make is ever removed. Kept as a file in the
// installation folder.
class InstallationRecord {
public:
    static QString fileName() { return QStringLiteral("Pendra-Setup.lst"); }

    // Before the copy: notes the levels of the installation folder and the medium's folders
    // that do not exist yet, and whether the settings file is the installation's own. An
    // earlier installation's record of the same folder is carried on.
    static InstallationRecord beforeCopy(const QString& installFolder, const QString& mediumTree);
    // Whether the copy leaves the existing file of that name (relative to the installation
    // folder) as it is: it is neither the installation's own unchanged copy nor the medium's
    // file, so it holds someone's work, such as the books kept by an earlier uninstall.
    // Remembered, so that it is never recorded as a copy.
    bool keepsExisting(const QString& installFolder, const QString& mediumTree,
                       const QString& relative);
    const QStringList& kept() const { return kept_; }
    // After the copy: the fingerprint of every file the medium's tree put there.
    void afterCopy(const QString& installFolder, const QString& mediumTree);
    // Writes the record as a new file (a link in its place is replaced). False on failure.
    [[nodiscard]] bool save(const QString& installFolder) const;

    // The record in the open installation folder; nothing when it is missing, a link, or
    // could have been written by another user.
    static std::optional<InstallationRecord> load(const platform::SafeFolder& installFolder);

    struct File {
        enum class Kind { Copy, Link, Settings };
        Kind kind = Kind::Copy;
        QByteArray fingerprint;  // a copy's SHA-256, a link's target
    };
    const QStringList& folders() const { return folders_; }
    const std::map<QString, File>& files() const { return files_; }

private:
    // Notes a folder (cleaned) that does not exist yet, once.
    void noteMadeFolder(const QString& folder);

    QStringList folders_;            // absolute, cleaned ("/" between levels), as made
    std::map<QString, File> files_;  // relative to the installation folder
    QStringList kept_;               // relative, left as they were by this copy
};

// What stayed when an installation was taken away.
struct Leftovers {
    bool folderGone = false;
    bool onlyLink = false;     // the installation folder was a link: only the link went
    bool unrecorded = false;   // no record: nothing was removed
    QStringList changedFiles;  // copies changed since the installation, kept
};

// Removes what the record of the installation folder lists: unchanged copies, links and the
// settings file, then the record, then every folder it made that is empty by then, deepest
// first. Never follows a link below the folder.
Leftovers removeRecordedInstallation(const QString& installFolder);

}  // namespace pendra::setup
