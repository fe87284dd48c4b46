#include "transfer/pending_handover.h"

#include "common/failure.h"
#include "platform/file_sync.h"
#include "platform/paths.h"
#include "platform/process_list.h"
#include "platform/process_wait.h"
#include "platform/system_error_text.h"
#include "transfer/DBConnect.h"
#include "transfer/RunDamo.h"
#include "transfer/handover_record.h"
#include "transfer/settings_lookup.h"
#include "transfer/shared_connection.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace pendra::transfer {

namespace {

// Beside the interface file, named so that users see what it stands for.
const QString kSuffix = QStringLiteral(".nicht-an-DATEV-uebergeben");

QString markerOf(const QString& tmp, const QString& baseName) {
    return platform::joinPath(tmp, baseName + kSuffix);
}

// One value a line: type word, format name, confirmed size, attempted size, records of the
// attempt, their view, the filter they were exported with and the one that marks them, and
// whether the books record the marked size ("1"; markers of earlier versions lack the line).
struct MarkerState {
    QString typeWord;
    QString formatName;
    qint64 confirmed = 0;
    qint64 attempted = 0;
    int records = 0;
    QString view;
    QString filter;
    QString markFilter;
    bool recorded = true;
    QString converter;  // "<process id>:<start time>" of a converter started on the file
};

enum class Sync { ToDisk, ToSystem };

// Writes the file, synced to disk if asked; returns the cause when that fails, otherwise the
// empty text.
QString writeFile(const QString& path, const QByteArray& contents, Sync sync) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(contents) != contents.size() || !file.flush()) {
        return file.errorString();
    }
    return sync == Sync::ToDisk ? platform::syncToDisk(file) : QString();
}

// Replaced whole, so that a crash leaves the old or the new state; synced to disk unless the
// caller can do with a state that survives the program but not the machine.
void writeMarker(const QString& path, const MarkerState& state, Sync sync = Sync::ToDisk) {
    const QStringList lines = {state.typeWord,
                               state.formatName,
                               QString::number(state.confirmed),
                               QString::number(state.attempted),
                               QString::number(state.records),
                               state.view,
                               state.filter,
                               state.markFilter,
                               QStringLiteral("1"),
                               state.converter};
    const QByteArray contents = (lines.join(u'\n') + u'\n').toUtf8();
    const QString temporary = path + QStringLiteral(".neu");
    QString cause = writeFile(temporary, contents, sync);
    if (cause.isEmpty()) {
        cause = platform::renameReplacing(temporary, path);
    }
    if (!cause.isEmpty()) {
        QFile::remove(temporary);
        throw Failure(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2")
                          .arg(path, platform::germanSystemError(cause)));
    }
}

std::optional<MarkerState> readMarker(const QString& path) {
    QFile marker(path);
    if (!marker.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QStringList lines = QString::fromUtf8(marker.readAll()).split(u'\n');
    if (lines.size() < 8) {
        return std::nullopt;
    }
    return MarkerState{lines[0],
                       lines[1],
                       lines[2].toLongLong(),
                       lines[3].toLongLong(),
                       lines[4].toInt(),
                       lines[5],
                       lines[6],
                       lines[7],
                       lines.value(8) == QLatin1String("1"),
                       lines.value(9)};
}

// Markers of earlier versions: a marking that was under way began when the database no longer
// offers all the records it covered; its statements run once more, so that a crash between
// them (a correction key not yet cleared) leaves nothing to go twice.
qint64 legacyMarkedSize(const MarkerState& state) {
    if (state.attempted <= state.confirmed || state.view.isEmpty()) {
        return state.confirmed;
    }
    QString ignored;
    const int offered =
        DBConnect::CollectValues(state.view, 1, state.filter, QStringLiteral(";"), ignored);
    if (offered >= state.records) {
        return state.confirmed;
    }
    DBConnect::MarkBooked(state.view, state.markFilter);
    return state.attempted;
}

// How much of the file holds marked records, as the books recorded it with the marks.
qint64 markedSize(const MarkerState& state, const handover_record::FileKey& key) {
    if (!state.recorded) {
        return legacyMarkedSize(state);
    }
    const ConnectionUse connection(DBConnect::connectionText());
    return handover_record::markedSize(*connection, key).value_or(0);
}

// Rows of files whose marker is gone: the file went to DATEV, but the run could not tell the
// books any more.
void forgetFilesWithoutMarker(const QString& tmp, const QString& prefix) {
    const ConnectionUse connection(DBConnect::connectionText());
    const handover_record::FileKey folder = handover_record::keyOf(tmp, QString());
    for (const handover_record::FileKey& key :
         handover_record::recordedFiles(*connection, folder, prefix)) {
        if (!QFile::exists(markerOf(tmp, key.file.chopped(4)))) {
            handover_record::forget(*connection, key);
        }
    }
}

// A converter started on the file by an earlier run: ended, or waited for. False when it still
// runs after the wait; the user has been told.
bool converterEnded(CommandRun& run, const QString& fileName, const QString& converter) {
    constexpr std::chrono::minutes kLongestWait{5};
    const qint64 id = converter.section(u':', 0, 0).toLongLong();
    const quint64 startedAt = converter.section(u':', 1, 1).toULongLong();
    if (id <= 0 || platform::processStartTime(id) != startedAt ||
        platform::waitForProcessEnd(id, kLongestWait) != platform::ProcessEnd::TimedOut) {
        return true;
    }
    stopRun(run, {QStringLiteral("Der DATEV-Konverter, dem ein abgebrochener Lauf die Datei „%1“ "
                                 "übergeben hat, läuft noch (Prozess %2). Bitte starten Sie die "
                                 "Ausspielung erneut, wenn er beendet ist.")
                      .arg(fileName)
                      .arg(id)});
    return false;
}

// Notes in the file's marker the converter started on it.
RunDamo::ConverterStarted converterStartedFor(const QString& tmp, const QString& baseName) {
    return [tmp, baseName](qint64 processId) {
        const QString path = markerOf(tmp, baseName);
        auto state = readMarker(path);
        if (state) {
            state->converter =
                QStringLiteral("%1:%2").arg(processId).arg(platform::processStartTime(processId));
            // No wait for the disk, which would widen the moment in which a killed run leaves
            // no note and the file goes twice; the system keeps the note when the program
            // dies, and only a power failure can lose it, with the same outcome.
            writeMarker(path, *state, Sync::ToSystem);
        }
    };
}

// put_self32.exe, then the converter, whose start the marker notes.
void runDatevPrograms(CommandRun& run, const QString& tmp, const PendingFile& file,
                      const std::function<void()>& betweenPrograms = {}) {
    RunDamo::RunPutSelf(run, file.baseName + QStringLiteral(".txt"), file.typeWord);
    if (betweenPrograms) {
        betweenPrograms();
    }
    RunDamo::RunConverter(run, platform::joinPath(tmp, file.baseName), file.formatName,
                          converterStartedFor(tmp, file.baseName));
}

}  // namespace

void PendingMarker::beforeMarking(qint64 size, const MarkingUnderWay& marking) {
    attempted_ = size;
    writeMarker(markerOf(tmp_, file_.baseName),
                {file_.typeWord, file_.formatName, confirmed_, attempted_, marking.records,
                 marking.view, marking.filter, marking.markFilter, true, QString()});
}

// The marker on disk is left as it is: should the run end before the next marking, the
// database shows this one done, and a later run reads the marker the same way.
void PendingMarker::afterMarking() {
    confirmed_ = attempted_;
}

// The marker goes first: should the books not hear of the hand-over, the row without a
// marker tells the next run that the file went to DATEV.
void clearPending(const QString& tmp, const QString& baseName) {
    QFile::remove(markerOf(tmp, baseName));
    const ConnectionUse connection(DBConnect::connectionText());
    handover_record::forget(*connection, handover_record::keyOf(tmp, baseName));
}

void handOver(CommandRun& run, const QString& tmp, const PendingFile& file,
              const std::function<void()>& betweenPrograms) {
    runDatevPrograms(run, tmp, file, betweenPrograms);
    if (!run.stopped()) {
        clearPending(tmp, file.baseName);
    }
}

namespace {

// Hands one leftover file over, cut to its marked records; false when the run has to stop.
bool handOverLeftover(CommandRun& run, const QString& tmp, const QString& baseName,
                      const std::optional<MarkerState>& state) {
    const QString fileName = baseName + QStringLiteral(".txt");
    if (state && !state->converter.isEmpty()) {
        return converterEnded(run, fileName, state->converter);  // DATEV has the file already
    }
    QFile file(platform::resolvePath(platform::joinPath(tmp, fileName)));
    const qint64 size = state ? markedSize(*state, handover_record::keyOf(tmp, baseName)) : 0;
    if (size > 0 && (file.size() < size || !file.resize(size))) {
        run.messages().show(
            QStringLiteral("Die Datei „%1“ sollte Sätze enthalten, die beim letzten Lauf als "
                           "gebucht gekennzeichnet, aber nicht mehr an DATEV übergeben "
                           "wurden; sie fehlt oder ist unvollständig. Bitte übergeben Sie "
                           "diese Sätze von Hand an DATEV.")
                .arg(fileName),
            {}, ui::Icon::Warning);
    } else if (size > 0) {
        run.messages().show(
            QStringLiteral("Die Datei „%1“ enthält Sätze, die beim letzten Lauf als gebucht "
                           "gekennzeichnet, aber nicht mehr an DATEV übergeben wurden. Sie "
                           "wird jetzt nachträglich übergeben.")
                .arg(fileName));
        runDatevPrograms(run, tmp, {baseName, state->typeWord, state->formatName});
    }
    return !run.stopped();
}

// The markers in `tmp` whose files start with `prefix`, in order of their names. Filtered here
// rather than by a name filter: Qt matches those with a regular expression, which leaves state
// per thread, and the Windows build's runtime frees that state wrongly when the window's
// command thread ends, so the program crashed or hung at its end.
QStringList markersIn(const QString& tmp, const QString& prefix) {
    QStringList markers;
    for (const QString& name : QDir(tmp).entryList(QDir::Files, QDir::Name)) {
        if (name.startsWith(prefix, Qt::CaseInsensitive) &&
            name.endsWith(kSuffix, Qt::CaseInsensitive)) {
            markers.append(name);
        }
    }
    return markers;
}

}  // namespace

void handOverLeftovers(CommandRun& run, const QString& tmp, const QString& prefix) {
    {
        const ConnectionUse connection(DBConnect::connectionText());
        handover_record::createTable(*connection);
    }
    forgetFilesWithoutMarker(tmp, prefix);
    for (const QString& name : markersIn(tmp, prefix)) {
        const QString baseName = name.chopped(kSuffix.size());
        if (!handOverLeftover(run, tmp, baseName, readMarker(platform::joinPath(tmp, name)))) {
            return;
        }
        clearPending(tmp, baseName);
    }
}

}  // namespace pendra::transfer
