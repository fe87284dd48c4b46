#pragma once

#include <QString>

class QFileDevice;

namespace pendra::platform {

// Forces what was written to the open file onto the disk. Returns the system's cause of a
// failure, or the empty text; Qt knows nothing of a failed sync.
QString syncToDisk(QFileDevice& file);

// Gives the file `from` the name `to`, replacing a file of that name in one step. Returns the
// system's cause of a failure, or the empty text.
QString renameReplacing(const QString& from, const QString& to);

}  // namespace pendra::platform
