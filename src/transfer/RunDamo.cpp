/*
 * Starts the DATEV programs in the folder the settings name and collects how the converter fared.
 * RunPutSelf launches put_self32.exe and leaves it running on its own. RunConverter first writes
 * the converter's keys into Damo32.ini and reads two of them back, then waits for damo32.exe and
 * notes a refusal on the run when the exit code is not 0. reportRefused gathers all refusals of a
 * run into one warning.
 */
#include "transfer/RunDamo.h"

#include "common/PrivateProfile.h"
#include "common/failure.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/system_error_text.h"
#include "transfer/settings_lookup.h"

#include <QEventLoop>
#include <QProcess>
#include <QStringList>

namespace pendra::transfer::RunDamo {

namespace {

QString program(const QString& datevFolder, const QString& name) {
    return platform::resolvePath(platform::joinPath(datevFolder, name));
}

// The converter's exit code tells how many records it refused, up to this many; one more
// means more than that, and any other code that it converted nothing.
constexpr int kMostCounted = 250;
// Used as the exit code when the converter did not end normally. It lies outside 1 to 251, so
// countText reports it as all records.
constexpr int kNothingConverted = 255;

QString recordsText(int records) {
    return records == 1 ? QStringLiteral("1 Satz") : QStringLiteral("%1 Sätze").arg(records);
}

// Exit code 3 gives "3 Sätze", 251 gives "mehr als 250 Sätze", and 252 or more, or a negative
// code, gives "alle Sätze".
QString countText(int exitCode) {
    if (exitCode >= 1 && exitCode <= kMostCounted) {
        return recordsText(exitCode);
    }
    return exitCode == kMostCounted + 1 ? QStringLiteral("mehr als %1 Sätze").arg(kMostCounted)
                                        : QStringLiteral("alle Sätze");
}

Failure notStarted(const QString& path, const QString& reason) {
    return Failure(QStringLiteral("Das DATEV-Programm \"%1\" kann nicht gestartet werden: %2")
                       .arg(path, reason));
}

// The DATEV folder, or the empty text after telling the user how to enter it.
QString datevFolderOrStop(CommandRun& run, const QString& howToEnter) {
    const QString datev = datevProgramFolder(run);
    // stopRun tells the user; the callers see the empty text and return without starting anything.
    if (datev.isEmpty()) {
        stopRun(run, {QStringLiteral("Datev_Path in der {windir}\\Pendra.ini nicht gefunden"),
                      howToEnter});
    }
    return datev;
}

// The writes are silent, but the converter runs on whatever the file names: after a failed
// write that is the last run's file, which would go to DATEV twice while this one went
// nowhere. Not started, the file's marker stays, and the next run hands it over.
void confirmConverterKeys(const QString& damo, const QString& inputFile,
                          const QString& formatName) {
    const QString section = QStringLiteral("Einstellungen");
    constexpr int kBufferSize = 4096;
    const auto written = [&](const QString& key) {
        // Each value is read back from the same file and section it was just written to, up to
        // 4096 characters.
        return platform::getPrivateProfileString(section, key, QString(), kBufferSize, damo);
    };
    // Only the input file and the format name are read back; the three paths written before them
    // are not checked.
    if (written(QStringLiteral("Eingabedatei")) != inputFile ||
        written(QStringLiteral("Formatname")) != formatName) {
        throw Failure(QStringLiteral("Die Einstellungen für den DATEV-Konverter können nicht in "
                                     "die Datei \"%1\" geschrieben werden. Die Datei \"%2\" "
                                     "wird beim nächsten Lauf nachträglich übergeben.")
                          .arg(damo, inputFile));
    }
}

QString protocolFile(const QString& datev) {
    return platform::joinPath(datev, QStringLiteral("damo.prt"));
}

// The converter reads its whole run from the [Einstellungen] section of Damo32.ini.
void writeConverterKeys(const QString& datev, const QString& inputFile, const QString& formatName) {
    const QString damo = damoIniFile(datev);
    const QString section = QStringLiteral("Einstellungen");
    common::PrivateProfile::WriteIniValue(section, QStringLiteral("Protokolldatei"),
                                          protocolFile(datev), damo);
    common::PrivateProfile::WriteIniValue(section, QStringLiteral("Eingabeformat"),
                                          platform::joinPath(datev, QStringLiteral("input32.ini")),
                                          damo);
    common::PrivateProfile::WriteIniValue(section, QStringLiteral("Ausgabeformat"),
                                          platform::joinPath(datev, QStringLiteral("output32.ini")),
                                          damo);
    common::PrivateProfile::WriteIniValue(section, QStringLiteral("Eingabedatei"), inputFile, damo);
    common::PrivateProfile::WriteIniValue(section, QStringLiteral("Formatname"), formatName, damo);
    // Runs before the converter is started, so a mismatch throws and the converter never runs.
    confirmConverterKeys(damo, inputFile, formatName);
}

}  // namespace

void RunPutSelf(CommandRun& run, const QString& fileName, const QString& typeWord) {
    const QString datev = datevFolderOrStop(
        run, QStringLiteral("Bitte eintragen: [DATEV] und datev={Pfad der Datev-Programme}"));
    // Empty means the run was stopped and the user was told how to enter the folder.
    if (datev.isEmpty()) {
        return;
    }
    const QString tmp = tempFolder(run);
    const QString path = program(datev, QStringLiteral("put_self32.exe"));
    QProcess process;
    process.setProgram(path);
    // put_self32.exe gets the temporary folder, the file name and the type word as its three
    // arguments.
    process.setArguments({tmp, fileName, typeWord});
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // Started detached and never waited for: only a failure to start is reported, never how the
    // program ends.
    if (!process.startDetached()) {
        throw notStarted(path, platform::germanSystemError(process.errorString()));
    }
}

void RunConverter(CommandRun& run, const QString& inputFile, const QString& formatName,
                  const ConverterStarted& started) {
    const QString datev = datevFolderOrStop(
        run, QStringLiteral("Bitte eintragen:[DATEV] und datev={Pfad der Datev-Programme}"));
    if (datev.isEmpty()) {
        return;
    }
    // The keys are written before the start, because the converter reads its whole run from them.
    writeConverterKeys(datev, inputFile, formatName);
    const QString path = program(datev, QStringLiteral("damo32.exe"));
    QProcess converter;
    converter.setProgram(path);
    converter.setStandardOutputFile(QProcess::nullDevice());
    converter.setStandardErrorFile(QProcess::nullDevice());
    converter.start();
    if (!converter.waitForStarted()) {
        throw notStarted(path, platform::germanSystemError(converter.errorString()));
    }
    if (started) {
        // The caller learns the process id as soon as the converter runs, before this call waits
        // for its end.
        started(converter.processId());
    }
    // Wait in an event loop: the window stays responsive and no processor is kept busy.
    QEventLoop loop;
    QObject::connect(&converter, &QProcess::finished, &loop, &QEventLoop::quit);
    // If the converter has already ended, no finished signal is still due, and exec() would never
    // return.
    if (converter.state() != QProcess::NotRunning) {
        loop.exec();
    }
    const int exitCode =
        converter.exitStatus() == QProcess::NormalExit ? converter.exitCode() : kNothingConverted;
    if (exitCode != 0) {
        // inputFile comes without its extension; the refusal records it with ".txt".
        run.addRefusal({inputFile + QStringLiteral(".txt"), protocolFile(datev), exitCode});
    }
}

void reportRefused(CommandRun& run) {
    const QList<ConverterRefusal>& refusals = run.refusals();
    if (refusals.isEmpty()) {
        return;
    }
    QStringList files;
    int total = 0;
    bool allCounted = true;
    for (const ConverterRefusal& refusal : refusals) {
        files.append(
            QStringLiteral("%1 aus „%2“").arg(countText(refusal.exitCode), refusal.interfaceFile));
        // Codes 3 and 1 give a total of "4 Sätze". Once any code is above 250, the total is
        // dropped and the message only says "Sätze".
        total += refusal.exitCode;
        allCounted = allCounted && refusal.exitCode <= kMostCounted;
    }
    const QString how = allCounted ? recordsText(total) : QStringLiteral("Sätze");
    // The protocol named in the message is that of the last refusal.
    run.messages().show(
        QStringLiteral("Der DATEV-Konverter hat %1 abgewiesen: %2. Abgewiesene Sätze sind in der "
                       "Datenbank als gebucht gekennzeichnet, fehlen aber in den Dateien für "
                       "DATEV und müssen in DATEV von Hand erfasst werden. Die Gründe stehen im "
                       "Protokoll des Konverters „%3“.")
            .arg(how, files.join(QStringLiteral(", ")), refusals.last().protocolFile),
        {}, ui::Icon::Warning);
}

}  // namespace pendra::transfer::RunDamo
