#include "platform/paths.h"

namespace pendra::platform {

qsizetype rootLength(const QString& path) {
    return path.startsWith(QLatin1Char('/')) ? 1 : 0;
}

Qt::CaseSensitivity pathCase() {
    return Qt::CaseSensitive;
}

// The one file-system root stands for the drives.
QStringList fixedDrives() {
    return {QStringLiteral("/")};
}

}  // namespace pendra::platform
