/*
 * Composes paths inside the machine folder and reads, writes and sums files there.
 */
#include "support/demo_machine.h"

#include "platform/paths.h"

namespace pendra::test {

QString DemoMachine::path(const QString& relative) const {
    const QString machine = dir_.filePath(QStringLiteral("machine"));
    // In the system's spelling, as the programs write paths they compose.
    return platform::nativePath(relative.isEmpty() ? machine
                                                   : machine + QLatin1Char('/') + relative);
}

QByteArray DemoMachine::readFile(const QString& relative) const {
    return readBytes(path(relative));
}

int DemoMachine::convertedRecords() const {
    int records = 0;
    const QString log = QString::fromUtf8(readFile(QStringLiteral("Datev/damo32.log")));
    for (const QString& line : log.split(u'\n', Qt::SkipEmptyParts)) {
        // Adds the field after the first tab, so a line of "run", a tab and "12" adds 12; a line
        // without a tab adds 0.
        records += line.section(u'\t', 1).toInt();
    }
    return records;
}

void DemoMachine::writeFile(const QString& relative, const QByteArray& contents) const {
    writeBytes(path(relative), contents);
}

}  // namespace pendra::test
