/*
 * Helpers for the transfer commands: reading Pendra.ini keys with failures reported through the
 * run's messages, giving one spelling for a folder, locating DATEV's ini file, and stopping a run
 * after showing its messages.
 */
#include "transfer/settings_lookup.h"

#include "common/PrivateProfile.h"
#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>

namespace pendra::transfer {

QString readWindowsPendraIni(CommandRun& run, const QString& section, const QString& key) {
    // ReadIniValue takes the name by reference and may rewrite it to the Windows folder's path, so
    // it gets a local variable.
    QString file = QStringLiteral("Pendra.ini");
    return common::PrivateProfile::ReadIniValue(run.messages(), section, key, file);
}

QString canonicalFolder(const QString& folder) {
    const QFileInfo info(platform::resolvePath(folder));
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, so the cleaned absolute path
    // stands in.
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

QString damoIniFile(const QString& datevFolder) {
    return platform::joinPath(datevFolder, QStringLiteral("damo32.ini"));
}

void stopRun(CommandRun& run, const QStringList& messages) {
    for (const QString& message : messages) {
        run.messages().show(message);
    }
    run.markStopped();
}

}  // namespace pendra::transfer
