#pragma once

#include <QString>

namespace pendra::platform {

// Name rules the profile files share on every platform: a line break inside a name or value
// would split it into lines of its own, so each CR and LF is written as a blank.
QString lineBreaksAsBlanks(QString text);

// Whether the names can be written so that a read finds them again: a "]" would end the
// section name early, an "=" the key, and a key starting with "[" would read as a section.
bool fitsTheFile(const QString& section, const QString& key);

}  // namespace pendra::platform
