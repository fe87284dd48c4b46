/*
 * Writes and reads installer logs, one tab-separated UTF-8 line per LogEntry. The first field is a
 * kind word, then the path, and for a setting also section, key and value. InstallLog appends each
 * line and syncs it as it is recorded. readInstallLog reads a log only when both the file and its
 * folder have a trusted owner and no group or other write bit. It then turns each line back into
 * an entry with the same kind words, skipping lines that don't match. Both directions use
 * kindWord, so a word changed there changes what old logs parse to.
 */
#include "tools/install_log/InstallLog.h"

#include "common/failure.h"

#include <QFileInfo>
#include <QStringList>

#include <array>
#include <optional>

namespace pendra::tools {

namespace {

// The constructor tries the names in this order.
const std::array<QString, 3> kLogNames = {
    QStringLiteral("St6unst.log"), QStringLiteral("St6unst.000"), QStringLiteral("St6unst.001")};

// Setting falls out of the switch to "Eintrag". parseEntry matches kinds by these words, so they
// must stay distinct.
QString kindWord(LogEntry::Kind kind) {
    switch (kind) {
        case LogEntry::Kind::File:
            return QStringLiteral("Datei");
        case LogEntry::Kind::Folder:
            return QStringLiteral("Ordner");
        case LogEntry::Kind::Root:
            return QStringLiteral("Bereich");
        case LogEntry::Kind::Setting:
            break;
    }
    return QStringLiteral("Eintrag");
}

// Files, folders and roots give two fields, settings five, exactly the counts parseEntry accepts.
QStringList fieldsOf(const LogEntry& entry) {
    QStringList fields = {kindWord(entry.kind), entry.path};
    if (entry.kind == LogEntry::Kind::Setting) {
        fields << entry.section << entry.key << entry.value;
    }
    return fields;
}

constexpr int kLogPermissions = 0644;
// Neither group nor others may write a log the uninstaller trusts, nor the folder it lies in.
constexpr int kWritableByOthers = 0022;

// Example: 0644 passes the mask, 0664 (group-writable) fails.
bool isTrusted(const platform::EntryStatus& info, platform::EntryKind kind) {
    return info.kind == kind && info.trustedOwner && (info.permissions & kWritableByOthers) == 0;
}

// A line whose kind word matches but whose field count is wrong is dropped silently. An empty line
// splits into one empty field and matches no word.
std::optional<LogEntry> parseEntry(const QStringList& fields) {
    for (const auto kind : {LogEntry::Kind::File, LogEntry::Kind::Folder, LogEntry::Kind::Setting,
                            LogEntry::Kind::Root}) {
        if (fields[0] != kindWord(kind)) {
            continue;
        }
        if (kind != LogEntry::Kind::Setting && fields.size() == 2) {
            return LogEntry{kind, fields[1], {}, {}, {}};
        }
        if (kind == LogEntry::Kind::Setting && fields.size() == 5) {
            return LogEntry{kind, fields[1], fields[2], fields[3], fields[4]};
        }
    }
    return std::nullopt;
}

}  // namespace

InstallLog::InstallLog(const QString& folder) {
    // The log is never written through a link found in the installation folder.
    for (std::size_t i = 0; i < kLogNames.size() && !file_.isOpen(); ++i) {
        path_ = folder + QLatin1Char('/') + kLogNames[i];
        // The second argument is true for the first two names and false for the last.
        file_ =
            platform::SafeFile::openForAppending(path_, i + 1 < kLogNames.size(), kLogPermissions);
    }
    if (!file_.isOpen()) {
        throw Failure(
            QStringLiteral("Die Protokolldatei %1 kann nicht angelegt werden.").arg(path_));
    }
}

void InstallLog::record(const LogEntry& entry) {
    const QStringList fields = fieldsOf(entry);
    // A tab or line break in a field would shift or split fields on reading, so the entry is
    // refused before anything is written.
    for (const QString& field : fields) {
        if (field.contains(QLatin1Char('\t')) || field.contains(QLatin1Char('\n')) ||
            field.contains(QLatin1Char('\r'))) {
            throw Failure(QStringLiteral("\"%1\" lässt sich nicht protokollieren.").arg(field));
        }
    }
    const QByteArray line = (fields.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8();
    // Either call returning nonzero counts as a failure. Syncing after every line puts each entry
    // on disk before the installer goes on.
    if (file_.writeAll(line) != 0 || file_.sync() != 0) {
        throw Failure(
            QStringLiteral("Die Protokolldatei %1 kann nicht geschrieben werden.").arg(path_));
    }
}

std::vector<LogEntry> readInstallLog(const QString& path) {
    const QFileInfo name(path);
    const platform::SafeFolder folder = platform::SafeFolder::open(name.path(), true);
    // When the folder or file cannot be opened, a default-constructed file and status are used,
    // and the checks below decide the message.
    platform::SafeFile file =
        folder.isOpen() ? folder.openForReading(name.fileName()) : platform::SafeFile();
    const platform::EntryStatus info = file.isOpen() ? file.status() : platform::EntryStatus();
    if (info.kind == platform::EntryKind::Missing) {
        throw Failure(QStringLiteral("Die Protokolldatei %1 wurde nicht gefunden.").arg(path));
    }
    // The folder is checked as well as the file, because its own permissions govern who could
    // replace the file in it.
    if (!isTrusted(info, platform::EntryKind::File) ||
        !isTrusted(folder.status(), platform::EntryKind::Folder)) {
        throw Failure(QStringLiteral("Die Protokolldatei %1 stammt nicht vom Installationsprogramm "
                                     "und wird nicht gelesen.")
                          .arg(path));
    }
    // A read that fails after the checks is reported as not found too.
    const std::optional<QByteArray> contents = file.readAll();
    if (!contents) {
        throw Failure(QStringLiteral("Die Protokolldatei %1 wurde nicht gefunden.").arg(path));
    }
    std::vector<LogEntry> entries;
    // A trailing newline leaves a final empty piece, which parseEntry drops.
    for (const QByteArray& line : contents->split('\n')) {
        if (const auto entry = parseEntry(QString::fromUtf8(line).split(QLatin1Char('\t')))) {
            entries.push_back(*entry);
        }
    }
    return entries;
}

}  // namespace pendra::tools
