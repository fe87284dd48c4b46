/*
 * Unpacks a cabinet with the system's FDI functions into a folder and returns each stored file's
 * name with the numbered path it was written to. unpackCabinet creates an FDI context over the CRT
 * file callbacks below. FDICopy then walks the cabinet and calls notify: at each file's start,
 * startFile records the file and opens its numbered target, and at its end notify closes that
 * handle. An FDI failure, or a context that cannot be created, becomes a Failure whose reason
 * comes from the ERF.
 */
#include "tools/component_installer/cabinet.h"

#include "common/failure.h"
#include "platform/codepage.h"

#include <QDir>
#include <QFileInfo>

// windows.h first: the cabinet header builds on its types.
#include <windows.h>

#include <fcntl.h>
#include <fdi.h>
#include <io.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>

// The system's cabinet functions (cabinet.dll). They hand every file name, the cabinet's
// included, to the callbacks below as bytes: this file gives them UTF-8 and the callbacks open
// files by their wide names.

namespace pendra::tools {

namespace {

struct Unpacking {
    std::vector<CabinetFile> files;
    QString folder;
};

std::wstring wideFromUtf8(const char* name) {
    return QDir::toNativeSeparators(QString::fromUtf8(name)).toStdWString();
}

FNALLOC(allocate) {
    return std::malloc(cb);
}

FNFREE(release) {
    std::free(pv);
}

FNOPEN(openFile) {
    // Binary mode keeps the CRT from translating line ends in the cabinet or the unpacked data.
    return _wopen(wideFromUtf8(pszFile).c_str(), oflag | _O_BINARY, pmode);
}

FNREAD(readFile) {
    return static_cast<UINT>(_read(static_cast<int>(hf), pv, cb));
}

FNWRITE(writeFile) {
    return static_cast<UINT>(_write(static_cast<int>(hf), pv, cb));
}

FNCLOSE(closeFile) {
    return _close(static_cast<int>(hf));
}

FNSEEK(seekFile) {
    return _lseek(static_cast<int>(hf), dist, seektype);
}

QString storedName(const FDINOTIFICATION& file) {
    // The cabinet flags each name as UTF-8 or in the ANSI code page; backslashes become slashes.
    const QString name = (file.attribs & _A_NAME_IS_UTF) != 0
                             ? QString::fromUtf8(file.psz1)
                             : platform::fromAnsi(QByteArray(file.psz1));
    return QDir::fromNativeSeparators(name);
}

// Before each file: records its stored name and unpacks it under a number, as a new file.
INT_PTR startFile(const FDINOTIFICATION& file) {
    auto* unpacking = static_cast<Unpacking*>(file.pv);
    const QString target =
        unpacking->folder + QLatin1Char('/') + QString::number(unpacking->files.size());
    unpacking->files.push_back({storedName(file), target});
    // _O_EXCL makes the open fail with -1 if the numbered file already exists, and FDI then stops
    // copying.
    return _wopen(QDir::toNativeSeparators(target).toStdWString().c_str(),
                  _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}

FNFDINOTIFY(notify) {
    switch (fdint) {
        case fdintCOPY_FILE:
            return startFile(*pfdin);
        case fdintCLOSE_FILE_INFO:
            // TRUE lets FDI go on; a failed close returns -1, which aborts the copy.
            return _close(static_cast<int>(pfdin->hf)) == 0 ? TRUE : -1;
        default:
            return 0;
    }
}

QString reason(const ERF& error) {
    switch (error.erfOper) {
        case FDIERROR_CABINET_NOT_FOUND:
            return QStringLiteral("Die Datei wurde nicht gefunden.");
        case FDIERROR_NOT_A_CABINET:
        case FDIERROR_UNKNOWN_CABINET_VERSION:
            return QStringLiteral("Die Datei ist keine Archivdatei.");
        case FDIERROR_CORRUPT_CABINET:
            return QStringLiteral("Die Archivdatei ist beschädigt.");
        case FDIERROR_TARGET_FILE:
            return QStringLiteral("Eine entpackte Datei kann nicht geschrieben werden.");
        default:
            return QStringLiteral("Fehler %1").arg(error.erfOper);
    }
}

struct FdiRelease {
    void operator()(void* context) const { FDIDestroy(context); }
};

}  // namespace

std::vector<CabinetFile> unpackCabinet(const QString& cabinet, const QString& folder) {
    // Zeroed so reason() reads a defined code even when FDICreate fails.
    ERF error{};
    const std::unique_ptr<void, FdiRelease> context(FDICreate(
        allocate, release, openFile, readFile, writeFile, closeFile, seekFile, cpuUNKNOWN, &error));
    const QFileInfo file(cabinet);
    QByteArray name = file.fileName().toUtf8();
    // FDICopy joins path and name as given, so the path needs its trailing backslash.
    QByteArray path = (QDir::toNativeSeparators(file.absolutePath()) + QLatin1Char('\\')).toUtf8();
    Unpacking unpacking{{}, folder};
    if (!context ||
        !FDICopy(context.get(), name.data(), path.data(), 0, notify, nullptr, &unpacking)) {
        throw Failure(QStringLiteral("Die Archivdatei %1 kann nicht entpackt werden: %2")
                          .arg(cabinet, reason(error)));
    }
    return unpacking.files;
}

}  // namespace pendra::tools
