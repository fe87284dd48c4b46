#include "tools/component_installer/installation.h"

#include "common/failure.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/safe_files.h"
#include "platform/system_folders.h"
#include "tools/component_installer/cabinet.h"
#include "tools/install_log/InstallLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <climits>

namespace pendra::tools {

namespace {

constexpr int kValueSize = PATH_MAX;

QString setupValue(const QString& key, const QString& setupList) {
    return platform::getPrivateProfileString(QStringLiteral("Setup"), key, {}, kValueSize,
                                             setupList);
}

QString windowsFolder() {
    const QString folder = platform::getWindowsDirectory(kValueSize);
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        throw Failure(QStringLiteral("Der Windows-Ordner des Systems ist nicht verfügbar."));
    }
    return folder;
}

// Creates the levels of the installation folder's own path and returns those it created,
// outermost first. That path, links included, is the administrator's choice.
QStringList createFolders(const QString& base, const QString& relative) {
    QStringList created;
    QString current = base;
    for (const QString& level : platform::folderLevels(relative)) {
        current = platform::resolvePath(platform::joinPath(current, level));
        if (!QFileInfo::exists(current) && QDir().mkdir(current)) {
            created.append(current);
            continue;
        }
        // Looked at afresh: the setup may have created the level meanwhile.
        if (!QFileInfo(current).isDir()) {
            throw Failure(QStringLiteral("Der Ordner %1 kann nicht angelegt werden.").arg(current));
        }
    }
    return created;
}

// A folder below the installation folder, held open, and the levels made on the way there.
struct OpenedFolder {
    platform::SafeFolder folder;
    QString path;
    QStringList created;  // outermost first
};

// Opens the levels of `relative` below `base` one by one from the open folder above, making
// those that are missing; a level that is a link, or becomes one, is never entered. An
// existing level whose name differs only in letter case is used.
OpenedFolder openFolders(const QString& base, const QString& relative) {
    OpenedFolder opened{platform::SafeFolder::open(base, true), base, {}};
    for (const QString& level : platform::folderLevels(relative)) {
        const QString name =
            QFileInfo(platform::resolvePath(platform::joinPath(opened.path, level))).fileName();
        opened.path = platform::joinPath(opened.path, name);
        if (opened.folder.isOpen() && opened.folder.makeFolder(name) == 0) {
            opened.created.append(opened.path);
        }
        opened.folder =
            opened.folder.isOpen() ? opened.folder.folder(name) : platform::SafeFolder();
        if (!opened.folder.isOpen()) {
            throw Failure(
                QStringLiteral("Der Ordner %1 kann nicht angelegt werden.").arg(opened.path));
        }
    }
    return opened;
}

void recordFolders(const QStringList& folders, InstallLog& log) {
    for (const QString& folder : folders) {
        log.record({LogEntry::Kind::Folder, folder, {}, {}, {}});
    }
}

// Writes a new file beside the target in its open folder and renames it over the target,
// which replaces a link found there instead of writing through it. Programs (".exe") become
// executable.
void placeFile(const QString& unpacked, const platform::SafeFolder& folder, const QString& name,
               const QString& target) {
    QFile source(unpacked);
    const bool program = name.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive);
    if (!source.open(QIODevice::ReadOnly) || !folder.isOpen() ||
        folder.replaceFile(name, source.readAll(), program ? 0755 : 0644) != 0) {
        throw Failure(QStringLiteral("Die Datei %1 kann nicht installiert werden.").arg(target));
    }
}

bool hasControlCharacter(const QString& name) {
    return std::any_of(name.begin(), name.end(),
                       [](QChar c) { return c.category() == QChar::Other_Control; });
}

// A relative name that stays below the folder it is joined to.
bool isSafeName(const QString& name) {
    QStringList levels{QString()};
    for (const QChar c : name) {
        if (platform::isFolderSeparator(c)) {
            levels.append(QString());
        } else {
            levels.last() += c;
        }
    }
    return !platform::isAbsolutePath(name) && !levels.contains(QString()) &&
           !levels.contains(QStringLiteral(".")) && !levels.contains(QStringLiteral("..")) &&
           !hasControlCharacter(name);
}

// A file name of one level only, as the cabinet's stem and the uninstaller's name must be.
bool isPlainFileName(const QString& name) {
    return isSafeName(name) && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\'));
}

// An absolute folder without "." or ".." levels, so that it names exactly one place.
bool isPlainFolder(const QString& folder) {
    const QString below =
        platform::withoutTrailingSeparators(folder.mid(platform::rootLength(folder)));
    return platform::isAbsolutePath(folder) && !below.isEmpty() && isSafeName(below);
}

void installFile(const CabinetFile& file, const QString& installDir, InstallLog& log) {
    if (!isSafeName(file.name)) {
        throw Failure(
            QStringLiteral("Die Archivdatei enthält den ungültigen Namen %1.").arg(file.name));
    }
    const QFileInfo name(file.name);
    const OpenedFolder opened =
        openFolders(installDir, name.path() == QStringLiteral(".") ? QString() : name.path());
    recordFolders(opened.created, log);
    const QString target = platform::joinPath(opened.path, name.fileName());
    placeFile(file.unpackedAs, opened.folder, name.fileName(), target);
    log.record({LogEntry::Kind::File, target, {}, {}, {}});
}

struct WindowsSetting {
    QString section;
    QString key;
    QString folder;  // below the installation folder; empty: the installation folder itself
};

// The keys of the Windows folder's Pendra.ini that the transfer program reads.
void writeWindowsSettings(const QString& installDir, InstallLog& log) {
    const QString file =
        platform::resolvePath(platform::joinPath(windowsFolder(), QStringLiteral("Pendra.ini")));
    // A link there is replaced by a file of the installer's own, never written through.
    if (QFileInfo(file).isSymLink()) {
        QFile::remove(file);
    }
    const bool existed = QFileInfo::exists(file);
    log.record({LogEntry::Kind::Root, QDir::cleanPath(windowsFolder()), {}, {}, {}});
    const WindowsSetting settings[] = {
        {QStringLiteral("Pendra_Path"), QStringLiteral("Pendra"), {}},
        {QStringLiteral("tmp_Path"), QStringLiteral("tmp"), QStringLiteral("tmp")},
        {QStringLiteral("DATEV"), QStringLiteral("datev"), QStringLiteral("Datev/DATEV")},
    };
    for (const WindowsSetting& setting : settings) {
        if (!platform::getPrivateProfileString(setting.section, setting.key, {}, kValueSize, file)
                 .isEmpty()) {
            continue;
        }
        // The application path ends in a separator, as the setup writes it.
        const QString value = platform::nativePath(
            setting.folder.isEmpty() ? platform::withTrailingSeparator(installDir)
                                     : platform::joinPath(installDir, setting.folder));
        recordFolders(openFolders(installDir, setting.folder).created, log);
        if (!platform::writePrivateProfileString(setting.section, setting.key, value, file)) {
            throw Failure(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(file));
        }
        log.record({LogEntry::Kind::Setting, file, setting.section, setting.key, value});
    }
    if (!existed && QFileInfo::exists(file)) {
        log.record({LogEntry::Kind::File, file, {}, {}, {}});
    }
}

// A library already there is left alone: it may be another installation's uninstaller's.
void placeUninstallerLibraries(const InstallerSetup& setup) {
    for (const QString& library : setup.uninstallerLibraries) {
        const QString target = platform::resolvePath(platform::joinPath(windowsFolder(), library));
        if (!QFileInfo::exists(target)) {
            placeFile(platform::joinPath(setup.installerFolder, library),
                      platform::SafeFolder::open(windowsFolder(), true), library, target);
        }
    }
}

}  // namespace

InstallerSetup readSetupList(const QString& installerFolder) {
    const QString list =
        platform::resolvePath(platform::joinPath(installerFolder, QStringLiteral("Setup.lst")));
    if (!platform::fileExists(list)) {
        throw Failure(QStringLiteral("Die Datei %1 fehlt.").arg(list));
    }
    InstallerSetup setup;
    const QString defaultDir = setupValue(QStringLiteral("DefaultDir"), list);
    const QString stem = setupValue(QStringLiteral("Cabinet"), list);
    setup.uninstaller = setupValue(QStringLiteral("Uninstaller"), list);
    setup.uninstallerLibraries = setupValue(QStringLiteral("UninstallerLibraries"), list)
                                     .split(QLatin1Char(','), Qt::SkipEmptyParts);
    setup.libraries =
        setupValue(QStringLiteral("Libraries"), list).split(QLatin1Char(','), Qt::SkipEmptyParts);
    setup.libraryFolder = setupValue(QStringLiteral("LibraryFolder"), list);
    setup.installerFolder = installerFolder;
    if (!isPlainFolder(defaultDir) || !isPlainFileName(stem) ||
        (!setup.uninstaller.isEmpty() && !isPlainFileName(setup.uninstaller)) ||
        !std::all_of(setup.uninstallerLibraries.begin(), setup.uninstallerLibraries.end(),
                     isPlainFileName) ||
        !std::all_of(setup.libraries.begin(), setup.libraries.end(), isPlainFileName) ||
        (!setup.libraryFolder.isEmpty() && !isSafeName(setup.libraryFolder))) {
        throw Failure(QStringLiteral("In %1 fehlen der Installationsordner (DefaultDir) oder das "
                                     "Archiv, oder ein Name führt aus seinem Ordner heraus.")
                          .arg(list));
    }
    setup.defaultDir = platform::nativePath(QDir::cleanPath(defaultDir));
    setup.cabinet =
        platform::resolvePath(platform::joinPath(installerFolder, stem + QStringLiteral(".CAB")));
    setup.windowsPendraIni = setupValue(QStringLiteral("WindowsPendraIni"), list)
                                 .compare(QStringLiteral("Ja"), Qt::CaseInsensitive) == 0;
    return setup;
}

QString install(const InstallerSetup& setup) {
    const QStringList created =
        createFolders(setup.defaultDir.left(platform::rootLength(setup.defaultDir)),
                      setup.defaultDir.mid(platform::rootLength(setup.defaultDir)));
    InstallLog log(setup.defaultDir);
    // The uninstaller removes nothing outside the folders named so.
    log.record({LogEntry::Kind::Root, setup.defaultDir, {}, {}, {}});
    recordFolders(created, log);
    const QTemporaryDir unpacked;
    if (!unpacked.isValid()) {
        throw Failure(QStringLiteral("Kein Platz für die entpackten Dateien."));
    }
    for (const CabinetFile& file : unpackCabinet(setup.cabinet, unpacked.path())) {
        if (file.name.compare(setup.uninstaller, Qt::CaseInsensitive) == 0) {
            const QString target = installedUninstaller(setup);
            placeFile(file.unpackedAs, platform::SafeFolder::open(windowsFolder(), true),
                      QFileInfo(target).fileName(), target);
            placeUninstallerLibraries(setup);
        } else {
            installFile(file, setup.defaultDir, log);
        }
    }
    // Installed like the cabinet's files, from beside the installer, where the setup laid its
    // own: the medium carries them once.
    for (const QString& library : setup.libraries) {
        installFile(
            {setup.libraryFolder.isEmpty() ? library
                                           : setup.libraryFolder + QLatin1Char('/') + library,
             platform::joinPath(setup.installerFolder, library)},
            setup.defaultDir, log);
    }
    if (setup.windowsPendraIni) {
        writeWindowsSettings(setup.defaultDir, log);
    }
    return log.path();
}

QString installedUninstaller(const InstallerSetup& setup) {
    return platform::resolvePath(platform::joinPath(windowsFolder(), setup.uninstaller));
}

}  // namespace pendra::tools
