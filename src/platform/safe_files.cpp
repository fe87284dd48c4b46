/*
 * Builds SafeFile::readAll() on read(), and SafeFolder::replaceFile() on createFile(), sync() and
 * rename(), so a reader finds the old contents or the new ones.
 */
#include "platform/safe_files.h"

#include <QRandomGenerator>

#include <array>

namespace pendra::platform {

std::optional<QByteArray> SafeFile::readAll() {
    QByteArray all;
    std::array<char, 65536> buffer{};
    for (;;) {
        const std::int64_t got = read(buffer.data(), buffer.size());
        if (got <= 0) {
            // A failing read discards everything gathered so far.
            return got == 0 ? std::optional(all) : std::nullopt;
        }
        all.append(buffer.data(), static_cast<qsizetype>(got));
    }
}

int SafeFolder::replaceFile(const QString& name, const QByteArray& contents,
                            int permissions) const {
    const QString temporary = QLatin1Char('.') + name + QStringLiteral(".neu-") +
                              QString::number(QRandomGenerator::global()->generate(), 36);
    int error = 0;
    {
        SafeFile file = createFile(temporary, permissions);
        if (!file.isOpen()) {
            return file.error();
        }
        error = file.writeAll(contents);
        if (error == 0) {
            error = file.sync();
        }
    }  // closed before the rename, as Windows requires
    if (error == 0) {
        error = rename(temporary, name);
    }
    if (error != 0) {
        // Its own error is ignored, so the first error is returned.
        static_cast<void>(removeFile(temporary));
    }
    return error;
}

}  // namespace pendra::platform
