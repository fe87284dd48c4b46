#include "transfer/export_start.h"

#include "common/PrivateProfile.h"
#include "transfer/pending_handover.h"
#include "transfer/settings_lookup.h"

namespace pendra::transfer::CreateQuery {

namespace {

const QString kDiskette = QStringLiteral(
    "Bitte legen Sie eine Diskette ins Laufwerk A:, da die Daten auf A: ausgespielt werden");

bool asksForDiskette(const QString& outputPath) {
    return outputPath.startsWith(QLatin1Char('A')) || outputPath.startsWith(QLatin1Char('a'));
}

// The checks every export makes first: DATEV folder, diskette prompt, temporary folder and
// application path. Returns the temporary folder, or nothing when the export has to stop.
std::optional<QString> checkSettings(CommandRun& run, const MissingSettingTexts& texts) {
    const QString datev = datevProgramFolder(run);
    if (datev.isEmpty()) {
        stopRun(run,
                {QStringLiteral("Datev_Path in der {windir}\\Pendra.ini nicht gefunden"),
                 QStringLiteral("Bitte eintragen: [Datev] und datev={Pfad der Datei Damo.ini}")});
        return std::nullopt;
    }
    QString damo = damoIniFile(datev);
    const QString output = common::PrivateProfile::ReadIniValue(
        run.messages(), QStringLiteral("Einstellungen"), QStringLiteral("Ausgabepfad"), damo);
    if (asksForDiskette(output) && !run.messages().askOkCancel(kDiskette)) {
        run.markStopped();
        return std::nullopt;
    }
    const QString tmp = tempFolder(run);
    if (tmp.isEmpty()) {
        stopRun(run, texts.temporaryFolder);
        return std::nullopt;
    }
    if (applicationPath(run).isEmpty()) {
        stopRun(run, texts.application);
        return std::nullopt;
    }
    return tmp;
}

}  // namespace

QStringList missingTemporaryFolder() {
    return {QStringLiteral("TMP_Path in der {windir}\\Pendra.ini nicht gefunden"),
            QStringLiteral("Bitte eintragen: [tmp_Path] und tmp={Pfad der Temporaerdateien}")};
}

std::optional<QString> startExport(CommandRun& run, const MissingSettingTexts& texts,
                                   const QString& leftoverPrefix) {
    const auto tmp = checkSettings(run, texts);
    if (!tmp) {
        return std::nullopt;
    }
    handOverLeftovers(run, *tmp, leftoverPrefix);
    // A converter of an earlier run still reading its file: nothing is written anew.
    return run.stopped() ? std::nullopt : tmp;
}

}  // namespace pendra::transfer::CreateQuery
