#include "platform/safe_files.h"

#include "platform/system_win.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <aclapi.h>
#include <sddl.h>
#include <winioctl.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

// Windows has no handle-relative opening in its documented functions: an entry below an open
// folder is reached by the folder's final path, as the system resolved it when the folder was
// opened, plus the entry's name. Every entry is opened with FILE_FLAG_OPEN_REPARSE_POINT, so a
// reparse point (symbolic link, junction, mount point) is looked at as itself and never
// followed; a folder or file that turns out to be one is not used. The open folder is held
// while its entries are worked on; it shares deletion so that the walk can remove it.
// Whether an entry is a reparse point is also asked of its path, as Wine tells it only there.
// Wine shows a Unix symbolic link to a folder as a reparse point (and cannot remove it), but one
// to a file as the file: that the Windows functions cannot tell apart under Wine.

namespace pendra::platform {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr int kReadOnlyPermissions = 0444;
constexpr int kWritablePermissions = 0644;
constexpr int kFolderPermissions = 0755;
constexpr int kOwnerWrite = 0200;
constexpr int kRandomNameAttempts = 100;

// The system's error as an errno value, as the callers know errors from every platform.
int errnoOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_NETPATH:
        case ERROR_INVALID_DRIVE:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return EACCES;
        case ERROR_ALREADY_EXISTS:
        case ERROR_FILE_EXISTS:
            return EEXIST;
        case ERROR_DIRECTORY:
            return ENOTDIR;
        case ERROR_DIR_NOT_EMPTY:
            return ENOTEMPTY;
        case ERROR_NOT_SAME_DEVICE:
            return EXDEV;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_PRIVILEGE_NOT_HELD:
            return EPERM;
        case ERROR_NOT_A_REPARSE_POINT:
        case ERROR_INVALID_PARAMETER:
            return EINVAL;
        default:
            return EIO;
    }
}

int lastError() {
    return errnoOf(GetLastError());
}

int resultOf(BOOL succeeded) {
    return succeeded ? 0 : lastError();
}

std::wstring wide(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

// An entry's name may not lead elsewhere.
bool isPlainName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && name != QLatin1String("..") &&
           name != QLatin1String(".") && !name.contains(QLatin1Char(':'));
}

SystemHandle openEntry(const std::wstring& path, DWORD access, DWORD creation, DWORD flags) {
    return SystemHandle::adopt(CreateFileW(path.c_str(), access, kShareAll, nullptr, creation,
                                           flags | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

bool isReparsePoint(DWORD attributes) {
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool isWellKnown(PSID sid, WELL_KNOWN_SID_TYPE type) {
    std::array<char, SECURITY_MAX_SID_SIZE> buffer{};
    DWORD size = static_cast<DWORD>(buffer.size());
    return CreateWellKnownSid(type, nullptr, buffer.data(), &size) && EqualSid(sid, buffer.data());
}

// Owned by the administrators, the system or the user running the program.
bool hasTrustedOwner(HANDLE handle) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                        nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    const LocalMemory ownedDescriptor(descriptor);
    std::vector<char> user = userSidOf(GetCurrentProcess());
    return isWellKnown(owner, WinBuiltinAdministratorsSid) ||
           isWellKnown(owner, WinLocalSystemSid) || (!user.empty() && EqualSid(owner, user.data()));
}

EntryStatus statusOfHandle(HANDLE handle) {
    EntryStatus status;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info)) {
        status.error = lastError();
        return status;
    }
    const DWORD attributes = info.dwFileAttributes;
    const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    status.kind = isReparsePoint(attributes) ? EntryKind::Link
                  : folder                   ? EntryKind::Folder
                                             : EntryKind::File;
    status.device = info.dwVolumeSerialNumber;
    status.index = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    status.permissions = folder                                        ? kFolderPermissions
                         : (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? kReadOnlyPermissions
                                                                       : kWritablePermissions;
    status.trustedOwner = hasTrustedOwner(handle);
    return status;
}

EntryStatus missing(int error) {
    EntryStatus status;
    status.error = error;
    return status;
}

// Whether the entry is a reparse point, asked of its path: Wine opens what a link points to
// even with FILE_FLAG_OPEN_REPARSE_POINT and tells a link apart only in the path's attributes.
bool isLinkAt(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && isReparsePoint(attributes);
}

EntryStatus statusOfPath(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return missing(lastError());
    }
    if (isReparsePoint(attributes)) {
        EntryStatus link;
        link.kind = EntryKind::Link;
        return link;
    }
    const SystemHandle handle = openEntry(path, FILE_READ_ATTRIBUTES | READ_CONTROL, OPEN_EXISTING,
                                          FILE_FLAG_BACKUP_SEMANTICS);
    return handle.isValid() ? statusOfHandle(handle.pointer()) : missing(lastError());
}

// A link to a folder is removed as a folder, any other link or file as a file; the link
// itself goes, never what it points to.
int removeFileAt(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return lastError();
    }
    const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (folder && !isReparsePoint(attributes)) {
        return EISDIR;
    }
    return resultOf(folder ? RemoveDirectoryW(path.c_str()) : DeleteFileW(path.c_str()));
}

int removeFolderAt(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return lastError();
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || isReparsePoint(attributes)) {
        return ENOTDIR;
    }
    return resultOf(RemoveDirectoryW(path.c_str()));
}

// The header of a symbolic link's or a junction's reparse data.
struct LinkReparseData {
    DWORD tag;
    WORD dataLength;
    WORD reserved;
    WORD substituteOffset;
    WORD substituteLength;
    WORD printOffset;
    WORD printLength;
};

QByteArray nameIn(const std::vector<char>& buffer, std::size_t pathStart, WORD offset,
                  WORD length) {
    if (pathStart + offset + length > buffer.size()) {
        return {};
    }
    std::vector<wchar_t> text(length / sizeof(wchar_t));
    std::memcpy(text.data(), buffer.data() + pathStart + offset, length);
    return QString::fromWCharArray(text.data(), static_cast<qsizetype>(text.size())).toUtf8();
}

QByteArray linkTargetOf(const std::wstring& path) {
    const SystemHandle handle =
        openEntry(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    std::vector<char> buffer(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
    DWORD size = 0;
    if (!handle.isValid() ||
        !DeviceIoControl(handle.pointer(), FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer.data(),
                         static_cast<DWORD>(buffer.size()), &size, nullptr) ||
        size < sizeof(LinkReparseData)) {
        return {};
    }
    buffer.resize(size);
    LinkReparseData header{};
    std::memcpy(&header, buffer.data(), sizeof(header));
    // A symbolic link's path follows a flags field that a junction's lacks.
    const std::size_t pathStart =
        sizeof(LinkReparseData) + (header.tag == IO_REPARSE_TAG_SYMLINK ? sizeof(ULONG) : 0);
    if (header.tag != IO_REPARSE_TAG_SYMLINK && header.tag != IO_REPARSE_TAG_MOUNT_POINT) {
        // Another kind of reparse point is told apart by its tag.
        return "reparse:" + QByteArray::number(static_cast<qulonglong>(header.tag), 16);
    }
    const QByteArray print = nameIn(buffer, pathStart, header.printOffset, header.printLength);
    return print.isEmpty()
               ? nameIn(buffer, pathStart, header.substituteOffset, header.substituteLength)
               : print;
}

// The folder's path as the system resolved it when it was opened.
QString finalPathOf(HANDLE handle, const QString& fallback) {
    std::vector<wchar_t> buffer(32768);
    const DWORD length =
        GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0 || length >= buffer.size()) {
        return fallback;
    }
    return QString::fromWCharArray(buffer.data(), static_cast<qsizetype>(length));
}

// Who may use the private folder: the user running the program, the administrators and the
// system, nobody else; not inherited from the temporary folder.
QString privateFolderSddl() {
    std::vector<char> user = userSidOf(GetCurrentProcess());
    LPWSTR sidText = nullptr;
    if (user.empty() || !ConvertSidToStringSidW(user.data(), &sidText)) {
        return {};
    }
    const LocalMemory ownedText(sidText);
    const QString sid = QString::fromWCharArray(sidText);
    return QStringLiteral("D:P(A;OICI;FA;;;%1)(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)").arg(sid);
}

// The path of an entry of the folder.
std::wstring child(const QString& folder, const QString& name) {
    return wide(folder + QLatin1Char('\\') + name);
}

SafeFile fileFrom(SystemHandle handle) {
    const int error = handle.isValid() ? 0 : lastError();
    return SafeFile(std::move(handle), error);
}

// A regular file only: a handle to a reparse point or a folder is given up.
SafeFile regularFileFrom(SystemHandle handle, const std::wstring& path) {
    if (!handle.isValid()) {
        return fileFrom(std::move(handle));
    }
    const EntryStatus status = statusOfHandle(handle.pointer());
    if (status.kind == EntryKind::Link || isLinkAt(path)) {
        return SafeFile({}, ELOOP);
    }
    if (status.kind == EntryKind::Folder) {
        return SafeFile({}, EISDIR);
    }
    return fileFrom(std::move(handle));
}

constexpr DWORD kReadAccess = GENERIC_READ | FILE_READ_ATTRIBUTES | READ_CONTROL;
constexpr DWORD kFolderAccess = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | READ_CONTROL;

SafeFolder folderFrom(SystemHandle handle, const QString& path, bool mayBeLink) {
    if (!handle.isValid()) {
        return SafeFolder({}, lastError());
    }
    const EntryStatus status = statusOfHandle(handle.pointer());
    if ((status.kind == EntryKind::Link || isLinkAt(wide(path))) && !mayBeLink) {
        return SafeFolder({}, ELOOP);
    }
    if (status.kind != EntryKind::Folder && status.kind != EntryKind::Link) {
        return SafeFolder({}, status.kind == EntryKind::Missing ? status.error : ENOTDIR);
    }
    QString finalPath = finalPathOf(handle.pointer(), path);
    return SafeFolder(std::move(handle), 0, std::move(finalPath));
}

}  // namespace

SafeFile SafeFile::openForReading(const QString& path) {
    return regularFileFrom(openEntry(wide(path), kReadAccess, OPEN_EXISTING, 0), wide(path));
}

SafeFile SafeFile::openForAppending(const QString& path, bool mustBeNew, int permissions) {
    const DWORD attributes =
        (permissions & kOwnerWrite) != 0 ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
    const std::wstring name = wide(path);
    if (isLinkAt(name)) {
        return SafeFile({}, ELOOP);
    }
    return regularFileFrom(
        openEntry(name, FILE_APPEND_DATA | SYNCHRONIZE | FILE_READ_ATTRIBUTES | READ_CONTROL,
                  mustBeNew ? CREATE_NEW : OPEN_ALWAYS, attributes),
        name);
}

EntryStatus SafeFile::status() const {
    return statusOfHandle(handle_.pointer());
}

std::int64_t SafeFile::read(char* buffer, std::int64_t size) {
    DWORD got = 0;
    if (!ReadFile(handle_.pointer(), buffer, static_cast<DWORD>(size), &got, nullptr)) {
        error_ = lastError();
        return -1;
    }
    return got;
}

int SafeFile::writeAll(const QByteArray& data) {
    const char* next = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        DWORD written = 0;
        if (!WriteFile(handle_.pointer(), next, static_cast<DWORD>(left), &written, nullptr)) {
            return lastError();
        }
        next += written;
        left -= written;
    }
    return 0;
}

int SafeFile::sync() {
    return resultOf(FlushFileBuffers(handle_.pointer()));
}

// Windows has no permission bits: a file without "writable by its owner" is read-only.
int SafeFile::setPermissions(int permissions) {
    FILE_BASIC_INFO info{};
    info.FileAttributes =
        (permissions & kOwnerWrite) != 0 ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
    return resultOf(
        SetFileInformationByHandle(handle_.pointer(), FileBasicInfo, &info, sizeof(info)));
}

SafeFolder SafeFolder::open(const QString& path, bool lastMayBeLink) {
    // A link that may be followed is opened as what it points to.
    const DWORD flags =
        FILE_FLAG_BACKUP_SEMANTICS | (lastMayBeLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    return folderFrom(SystemHandle::adopt(CreateFileW(wide(path).c_str(), kFolderAccess, kShareAll,
                                                      nullptr, OPEN_EXISTING, flags, nullptr)),
                      path, lastMayBeLink);
}

EntryStatus SafeFolder::status() const {
    return statusOfHandle(handle_.pointer());
}

SafeFolder SafeFolder::duplicate() const {
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), handle_.pointer(), GetCurrentProcess(), &copy, 0,
                         FALSE, DUPLICATE_SAME_ACCESS)) {
        return SafeFolder({}, lastError());
    }
    return SafeFolder(SystemHandle::adopt(copy), 0, path_);
}

SafeFolder SafeFolder::folder(const QString& name) const {
    if (!isPlainName(name)) {
        return SafeFolder({}, EINVAL);
    }
    if (isLinkAt(child(path_, name))) {
        return SafeFolder({}, ELOOP);
    }
    return folderFrom(
        openEntry(child(path_, name), kFolderAccess, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS),
        path_ + QLatin1Char('\\') + name, false);
}

EntryStatus SafeFolder::status(const QString& name) const {
    if (!isPlainName(name)) {
        return missing(EINVAL);
    }
    return statusOfPath(child(path_, name));
}

int SafeFolder::entries(QStringList& names) const {
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(wide(path_ + QStringLiteral("\\*")).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return lastError();
    }
    const FindHandle owned(search);
    names.clear();
    do {
        const QString name = QString::fromWCharArray(found.cFileName);
        if (name != QLatin1String(".") && name != QLatin1String("..")) {
            names.append(name);
        }
    } while (FindNextFileW(search, &found));
    return GetLastError() == ERROR_NO_MORE_FILES ? 0 : lastError();
}

SafeFile SafeFolder::openForReading(const QString& name) const {
    if (!isPlainName(name)) {
        return SafeFile({}, EINVAL);
    }
    const std::wstring path = child(path_, name);
    return regularFileFrom(openEntry(path, kReadAccess, OPEN_EXISTING, 0), path);
}

// CREATE_NEW fails for any existing entry, a link included: nothing is written through one.
SafeFile SafeFolder::createFile(const QString& name, int permissions) const {
    if (!isPlainName(name)) {
        return SafeFile({}, EINVAL);
    }
    static_cast<void>(permissions);  // the file stays writable until setPermissions()
    return fileFrom(openEntry(child(path_, name), GENERIC_READ | GENERIC_WRITE | READ_CONTROL,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL));
}

int SafeFolder::makeFolder(const QString& name) const {
    return isPlainName(name) ? resultOf(CreateDirectoryW(child(path_, name).c_str(), nullptr))
                             : EINVAL;
}

int SafeFolder::removeFile(const QString& name) const {
    return isPlainName(name) ? removeFileAt(child(path_, name)) : EINVAL;
}

int SafeFolder::removeFolder(const QString& name) const {
    return isPlainName(name) ? removeFolderAt(child(path_, name)) : EINVAL;
}

int SafeFolder::rename(const QString& from, const QString& to) const {
    if (!isPlainName(from) || !isPlainName(to)) {
        return EINVAL;
    }
    return resultOf(MoveFileExW(child(path_, from).c_str(), child(path_, to).c_str(),
                                MOVEFILE_REPLACE_EXISTING));
}

QByteArray SafeFolder::linkTarget(const QString& name) const {
    return isPlainName(name) ? linkTargetOf(child(path_, name)) : QByteArray();
}

int SafeFolder::makeLink(const QString& name, const QByteArray& target) const {
    if (!isPlainName(name)) {
        return EINVAL;
    }
    const std::wstring link = child(path_, name);
    const std::wstring pointsTo = wide(QString::fromUtf8(target));
    return resultOf(CreateSymbolicLinkW(link.c_str(), pointsTo.c_str(),
                                        SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != 0);
}

EntryStatus entryStatus(const QString& path) {
    return statusOfPath(wide(path));
}

int removeFile(const QString& path) {
    return removeFileAt(wide(path));
}

int removeFolder(const QString& path) {
    return removeFolderAt(wide(path));
}

int makeFolder(const QString& path) {
    return resultOf(CreateDirectoryW(wide(path).c_str(), nullptr));
}

int changeWorkingFolder(const QString& path) {
    return resultOf(SetCurrentDirectoryW(wide(path).c_str()));
}

QString rootOf(const QString& path) {
    QString current = QDir::cleanPath(QDir::fromNativeSeparators(path));
    if (!QDir::isAbsolutePath(current)) {
        return {};
    }
    while (!QDir(current).isRoot()) {
        const QString parent = QFileInfo(current).path();
        if (parent == current) {
            break;
        }
        current = parent;
    }
    return current.endsWith(QLatin1Char('/')) ? current : current + QLatin1Char('/');
}

QString levelOthersMayChange(const QString&) {
    return {};
}

void useInstallationModes() {}

// A folder made with CreateDirectoryW under a random name fails when the name exists, so it is
// always new; its access list admits only this user, the administrators and the system.
QString makePrivateTemporaryFolder(const QString& prefix) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const std::wstring sddl = privateFolderSddl().toStdWString();
    if (sddl.empty() || !ConvertStringSecurityDescriptorToSecurityDescriptorW(
                            sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr)) {
        return {};
    }
    const LocalMemory owned(descriptor);
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
    for (int attempt = 0; attempt < kRandomNameAttempts; ++attempt) {
        const QString path = QDir::tempPath() + QLatin1Char('/') + prefix +
                             QString::number(QRandomGenerator::system()->generate64(), 36);
        if (CreateDirectoryW(wide(path).c_str(), &attributes)) {
            return path;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            return {};
        }
    }
    return {};
}

}  // namespace pendra::platform
