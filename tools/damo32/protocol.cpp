/*
 * Builds the run's protocol as text lines from a Conversion: first the unreadable lines as they
 * are, then one line per problem, a note on left-out personal accounts, the outcome of writing the
 * output file, and a closing line of counts. An empty output path means no file was written, and
 * both the outcome line and the counts line follow from that.
 */
#include "tools/damo32/protocol.h"

namespace pendra::tools::damo {

namespace {

QString problemLine(const Problem& problem) {
    const QString where = problem.line == 0 ? QStringLiteral("Einstellungen")
                                            : QStringLiteral("Zeile %1").arg(problem.line);
    return QStringLiteral("%1, Feld „%2“, Wert „%3“: %4")
        .arg(where, problem.field, problem.value, problem.reason);
}

QString outcome(const Conversion& conversion, const QString& outputFile) {
    // An empty path means nothing was written; the reason depends on the accepted lines: with none
    // there was nothing to write, with some the output path was not available.
    if (outputFile.isEmpty()) {
        return conversion.lines.isEmpty()
                   ? QStringLiteral("Keine DATEV-Format-Datei geschrieben: kein fehlerfreier Satz")
                   : QStringLiteral(
                         "DATEV-Format-Datei nicht geschrieben: Ausgabepfad nicht "
                         "verfügbar");
    }
    QString text = QStringLiteral("DATEV-Format-Datei: ") + outputFile;
    // The note on entering refused records by hand in DATEV is added only when at least one record
    // was refused.
    if (conversion.refused > 0) {
        text += QStringLiteral(
            "\r\nDie Datei enthält nur die fehlerfreien Sätze; die abgewiesenen Sätze sind "
            "bereits als gebucht gekennzeichnet und müssen in DATEV von Hand erfasst werden.");
    }
    return text;
}

}  // namespace

QStringList protocolLines(const Conversion& conversion, const QString& outputFile) {
    QStringList lines = conversion.unreadable;
    for (const Problem& problem : conversion.problems) {
        lines.append(problemLine(problem));
    }
    if (conversion.leftOut > 0) {
        lines.append(QStringLiteral("%1 Personenkonten (Debitoren/Kreditoren) ausgelassen: ihre "
                                    "Namen gehören in die Stammdaten, nicht in die "
                                    "Kontenbeschriftungen der Sachkonten.")
                         .arg(conversion.leftOut));
    }
    lines.append(outcome(conversion, outputFile));
    QString counts = QStringLiteral("Sätze gelesen: %1, geschrieben: %2, abgewiesen: %3")
                         .arg(conversion.read)
                         .arg(outputFile.isEmpty() ? 0 : conversion.lines.size())
                         .arg(conversion.refused);
    if (conversion.leftOut > 0) {
        counts += QStringLiteral(", ausgelassen: %1").arg(conversion.leftOut);
    }
    lines.append(counts);
    return lines;
}

}  // namespace pendra::tools::damo
