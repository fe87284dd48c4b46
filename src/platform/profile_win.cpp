#include "platform/profile.h"

#include "platform/codepage.h"
#include "platform/profile_names.h"

#include <QDir>

#include <windows.h>
#include <vector>

namespace pendra::platform {

namespace {

// The system's profile functions take Windows-1252 text; a line break in a name or value is
// the blank the POSIX files get, so that both platforms find what the other wrote.
QByteArray profileText(const QString& text) {
    return toAnsi(lineBreaksAsBlanks(text));
}

// A name without a folder is looked for in the Windows folder by the system itself.
QByteArray profileFile(const QString& fileName) {
    return toAnsi(QDir::toNativeSeparators(fileName));
}

}  // namespace

QString getPrivateProfileString(const QString& section, const QString& key,
                                const QString& defaultValue, int bufferSize,
                                const QString& fileName) {
    if (bufferSize <= 0) {
        return {};
    }
    // Windows documents that it strips the default's trailing blanks; Wine keeps one of them.
    QString fallback = defaultValue;
    while (fallback.endsWith(QLatin1Char(' '))) {
        fallback.chop(1);
    }
    std::vector<char> buffer(static_cast<std::size_t>(bufferSize));
    const DWORD length =
        GetPrivateProfileStringA(profileText(section).constData(), profileText(key).constData(),
                                 toAnsi(fallback).constData(), buffer.data(),
                                 static_cast<DWORD>(bufferSize), profileFile(fileName).constData());
    return fromAnsi(QByteArray(buffer.data(), static_cast<qsizetype>(length)));
}

bool writePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const QString& fileName) {
    if (!fitsTheFile(section, key)) {
        return false;
    }
    return WritePrivateProfileStringA(profileText(section).constData(),
                                      profileText(key).constData(), profileText(value).constData(),
                                      profileFile(fileName).constData()) != 0;
}

}  // namespace pendra::platform
