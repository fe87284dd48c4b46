/*
 * Implements the name rules shared by the profile readers and writers.
 */
#include "platform/profile_names.h"

namespace pendra::platform {

QString lineBreaksAsBlanks(QString text) {
    return text.replace(QLatin1Char('\r'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
}

bool fitsTheFile(const QString& section, const QString& key) {
    // Names are checked as they will be written, blanked and trimmed, so the key " [x" is refused
    // because it would read as a section.
    const QString sectionName = lineBreaksAsBlanks(section).trimmed();
    const QString keyName = lineBreaksAsBlanks(key).trimmed();
    return !sectionName.contains(QLatin1Char(']')) && !keyName.contains(QLatin1Char('=')) &&
           !keyName.startsWith(QLatin1Char('['));
}

}  // namespace pendra::platform
