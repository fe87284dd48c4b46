#include "platform/profile.h"

#include "platform/codepage.h"
#include "platform/profile_names.h"
#include "platform/system_folders.h"
#include "platform/system_handle.h"
#include "platform/system_win.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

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

// The system's profile functions do not serialise writers in different processes: under Wine,
// two processes writing 500 keys each into one file at once kept 20 of them. A named mutex per
// file, held around each write, does.
class ProfileWriteLock {
public:
    explicit ProfileWriteLock(const QString& fileName) {
        const QString path =
            fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\'))
                ? QFileInfo(fileName).absoluteFilePath()
                : getWindowsDirectory(MAX_PATH) + QLatin1Char('/') + fileName;
        const QByteArray name =
            "pendra-profile-" + QCryptographicHash::hash(QDir::cleanPath(path).toLower().toUtf8(),
                                                         QCryptographicHash::Sha1)
                                    .toHex();
        mutex_ = SystemHandle::adopt(CreateMutexA(nullptr, FALSE, name.constData()));
        if (mutex_.isValid()) {
            const DWORD waited = WaitForSingleObject(mutex_.pointer(), INFINITE);
            // An abandoned mutex is ours as well: its holder ended without releasing it.
            locked_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
        }
    }
    ~ProfileWriteLock() {
        if (locked_) {
            ReleaseMutex(mutex_.pointer());
        }
    }
    ProfileWriteLock(const ProfileWriteLock&) = delete;
    ProfileWriteLock& operator=(const ProfileWriteLock&) = delete;

    bool isLocked() const { return locked_; }

private:
    SystemHandle mutex_;
    bool locked_ = false;
};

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
    const ProfileWriteLock lock(fileName);
    if (!lock.isLocked()) {
        return false;  // without the lock a second writer's change could be lost
    }
    return WritePrivateProfileStringA(profileText(section).constData(),
                                      profileText(key).constData(), profileText(value).constData(),
                                      profileFile(fileName).constData()) != 0;
}

}  // namespace pendra::platform
