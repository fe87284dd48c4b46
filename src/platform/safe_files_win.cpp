#include "platform/safe_files.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

// windows.h first: the others build on its types.
#include <windows.h>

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

struct HandleCloser {
    void operator()(HANDLE handle) const {
        if (handle != INVALID_HANDLE_VALUE && handle != nullptr) {
            CloseHandle(handle);
        }
    }
};
using HandlePtr = std::unique_ptr<void, HandleCloser>;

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

HandlePtr openEntry(const std::wstring& path, DWORD access, DWORD creation, DWORD flags) {
    HANDLE handle = CreateFileW(path.c_str(), access, kShareAll, nullptr, creation,
                                flags | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    return HandlePtr(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

bool isReparsePoint(DWORD attributes) {
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

PSID tokenUser(std::vector<char>& buffer) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return nullptr;
    }
    const HandlePtr owned(token);
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    buffer.resize(size);
    if (size == 0 || !GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        return nullptr;
    }
    return reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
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
    const std::unique_ptr<void, decltype(&LocalFree)> ownedDescriptor(descriptor, &LocalFree);
    std::vector<char> userBuffer;
    const PSID user = tokenUser(userBuffer);
    return isWellKnown(owner, WinBuiltinAdministratorsSid) ||
           isWellKnown(owner, WinLocalSystemSid) || (user != nullptr && EqualSid(owner, user));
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
    const HandlePtr handle = openEntry(path, FILE_READ_ATTRIBUTES | READ_CONTROL, OPEN_EXISTING,
                                       FILE_FLAG_BACKUP_SEMANTICS);
    return handle ? statusOfHandle(handle.get()) : missing(lastError());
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
    const HandlePtr handle =
        openEntry(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    std::vector<char> buffer(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
    DWORD size = 0;
    if (!handle ||
        !DeviceIoControl(handle.get(), FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer.data(),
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

struct FindCloser {
    void operator()(HANDLE handle) const { FindClose(handle); }
};

// Who may use the private folder: the user running the program, the administrators and the
// system, nobody else; not inherited from the temporary folder.
QString privateFolderSddl() {
    std::vector<char> userBuffer;
    const PSID user = tokenUser(userBuffer);
    LPWSTR sidText = nullptr;
    if (user == nullptr || !ConvertSidToStringSidW(user, &sidText)) {
        return {};
    }
    const QString sid = QString::fromWCharArray(sidText);
    LocalFree(sidText);
    return QStringLiteral("D:P(A;OICI;FA;;;%1)(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)").arg(sid);
}

}  // namespace

struct SafeFile::Handle {
    HandlePtr handle;
};

struct SafeFolder::Handle {
    HandlePtr handle;
    QString path;

    std::wstring child(const QString& name) const { return wide(path + QLatin1Char('\\') + name); }
};

namespace {

SafeFile fileFrom(HandlePtr handle) {
    if (!handle) {
        return SafeFile(nullptr, lastError());
    }
    return SafeFile(std::make_unique<SafeFile::Handle>(SafeFile::Handle{std::move(handle)}), 0);
}

// A regular file only: a handle to a reparse point or a folder is given up.
SafeFile regularFileFrom(HandlePtr handle, const std::wstring& path) {
    if (!handle) {
        return SafeFile(nullptr, lastError());
    }
    const EntryStatus status = statusOfHandle(handle.get());
    if (status.kind == EntryKind::Link || isLinkAt(path)) {
        return SafeFile(nullptr, ELOOP);
    }
    if (status.kind == EntryKind::Folder) {
        return SafeFile(nullptr, EISDIR);
    }
    return fileFrom(std::move(handle));
}

constexpr DWORD kReadAccess = GENERIC_READ | FILE_READ_ATTRIBUTES | READ_CONTROL;
constexpr DWORD kFolderAccess = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | READ_CONTROL;

SafeFolder folderFrom(HandlePtr handle, const QString& path, bool mayBeLink) {
    if (!handle) {
        return SafeFolder(nullptr, lastError());
    }
    const EntryStatus status = statusOfHandle(handle.get());
    if ((status.kind == EntryKind::Link || isLinkAt(wide(path))) && !mayBeLink) {
        return SafeFolder(nullptr, ELOOP);
    }
    if (status.kind != EntryKind::Folder && status.kind != EntryKind::Link) {
        return SafeFolder(nullptr, status.kind == EntryKind::Missing ? status.error : ENOTDIR);
    }
    const QString finalPath = finalPathOf(handle.get(), path);
    return SafeFolder(
        std::make_unique<SafeFolder::Handle>(SafeFolder::Handle{std::move(handle), finalPath}), 0);
}

}  // namespace

SafeFile::SafeFile() = default;
SafeFile::SafeFile(std::unique_ptr<Handle> handle, int error)
    : handle_(std::move(handle)), error_(error) {}
SafeFile::~SafeFile() = default;
SafeFile::SafeFile(SafeFile&& other) noexcept = default;
SafeFile& SafeFile::operator=(SafeFile&& other) noexcept = default;

bool SafeFile::isOpen() const {
    return handle_ != nullptr;
}

SafeFile SafeFile::openForReading(const QString& path) {
    return regularFileFrom(openEntry(wide(path), kReadAccess, OPEN_EXISTING, 0), wide(path));
}

SafeFile SafeFile::openForAppending(const QString& path, bool mustBeNew, int permissions) {
    const DWORD attributes =
        (permissions & kOwnerWrite) != 0 ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
    const std::wstring name = wide(path);
    if (isLinkAt(name)) {
        return SafeFile(nullptr, ELOOP);
    }
    return regularFileFrom(
        openEntry(name, FILE_APPEND_DATA | SYNCHRONIZE | FILE_READ_ATTRIBUTES | READ_CONTROL,
                  mustBeNew ? CREATE_NEW : OPEN_ALWAYS, attributes),
        name);
}

EntryStatus SafeFile::status() const {
    return statusOfHandle(handle_->handle.get());
}

std::int64_t SafeFile::read(char* buffer, std::int64_t size) {
    DWORD got = 0;
    if (!ReadFile(handle_->handle.get(), buffer, static_cast<DWORD>(size), &got, nullptr)) {
        error_ = lastError();
        return -1;
    }
    return got;
}

std::optional<QByteArray> SafeFile::readAll() {
    QByteArray all;
    std::array<char, 65536> buffer{};
    for (;;) {
        const std::int64_t got = read(buffer.data(), buffer.size());
        if (got <= 0) {
            return got == 0 ? std::optional(all) : std::nullopt;
        }
        all.append(buffer.data(), static_cast<qsizetype>(got));
    }
}

int SafeFile::writeAll(const QByteArray& data) {
    const char* next = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        DWORD written = 0;
        if (!WriteFile(handle_->handle.get(), next, static_cast<DWORD>(left), &written, nullptr)) {
            return lastError();
        }
        next += written;
        left -= written;
    }
    return 0;
}

int SafeFile::sync() {
    return resultOf(FlushFileBuffers(handle_->handle.get()));
}

// Windows has no permission bits: a file without "writable by its owner" is read-only.
int SafeFile::setPermissions(int permissions) {
    FILE_BASIC_INFO info{};
    info.FileAttributes =
        (permissions & kOwnerWrite) != 0 ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
    return resultOf(
        SetFileInformationByHandle(handle_->handle.get(), FileBasicInfo, &info, sizeof(info)));
}

SafeFolder::SafeFolder() = default;
SafeFolder::SafeFolder(std::unique_ptr<Handle> handle, int error)
    : handle_(std::move(handle)), error_(error) {}
SafeFolder::~SafeFolder() = default;
SafeFolder::SafeFolder(SafeFolder&& other) noexcept = default;
SafeFolder& SafeFolder::operator=(SafeFolder&& other) noexcept = default;

SafeFolder SafeFolder::open(const QString& path, bool lastMayBeLink) {
    // A link that may be followed is opened as what it points to.
    const DWORD flags =
        FILE_FLAG_BACKUP_SEMANTICS | (lastMayBeLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    HANDLE handle = CreateFileW(wide(path).c_str(), kFolderAccess, kShareAll, nullptr,
                                OPEN_EXISTING, flags, nullptr);
    return folderFrom(HandlePtr(handle == INVALID_HANDLE_VALUE ? nullptr : handle), path,
                      lastMayBeLink);
}

bool SafeFolder::isOpen() const {
    return handle_ != nullptr;
}

EntryStatus SafeFolder::status() const {
    return statusOfHandle(handle_->handle.get());
}

SafeFolder SafeFolder::duplicate() const {
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), handle_->handle.get(), GetCurrentProcess(), &copy, 0,
                         FALSE, DUPLICATE_SAME_ACCESS)) {
        return SafeFolder(nullptr, lastError());
    }
    return SafeFolder(std::make_unique<Handle>(Handle{HandlePtr(copy), handle_->path}), 0);
}

SafeFolder SafeFolder::folder(const QString& name) const {
    if (!isPlainName(name)) {
        return SafeFolder(nullptr, EINVAL);
    }
    if (isLinkAt(handle_->child(name))) {
        return SafeFolder(nullptr, ELOOP);
    }
    return folderFrom(
        openEntry(handle_->child(name), kFolderAccess, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS),
        handle_->path + QLatin1Char('\\') + name, false);
}

EntryStatus SafeFolder::status(const QString& name) const {
    if (!isPlainName(name)) {
        return missing(EINVAL);
    }
    return statusOfPath(handle_->child(name));
}

int SafeFolder::entries(QStringList& names) const {
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(wide(handle_->path + QStringLiteral("\\*")).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return lastError();
    }
    const std::unique_ptr<void, FindCloser> owned(search);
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
        return SafeFile(nullptr, EINVAL);
    }
    const std::wstring path = handle_->child(name);
    return regularFileFrom(openEntry(path, kReadAccess, OPEN_EXISTING, 0), path);
}

// CREATE_NEW fails for any existing entry, a link included: nothing is written through one.
SafeFile SafeFolder::createFile(const QString& name, int permissions) const {
    if (!isPlainName(name)) {
        return SafeFile(nullptr, EINVAL);
    }
    static_cast<void>(permissions);  // the file stays writable until setPermissions()
    return fileFrom(openEntry(handle_->child(name), GENERIC_READ | GENERIC_WRITE | READ_CONTROL,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL));
}

int SafeFolder::makeFolder(const QString& name) const {
    return isPlainName(name) ? resultOf(CreateDirectoryW(handle_->child(name).c_str(), nullptr))
                             : EINVAL;
}

int SafeFolder::removeFile(const QString& name) const {
    return isPlainName(name) ? removeFileAt(handle_->child(name)) : EINVAL;
}

int SafeFolder::removeFolder(const QString& name) const {
    return isPlainName(name) ? removeFolderAt(handle_->child(name)) : EINVAL;
}

int SafeFolder::rename(const QString& from, const QString& to) const {
    if (!isPlainName(from) || !isPlainName(to)) {
        return EINVAL;
    }
    return resultOf(MoveFileExW(handle_->child(from).c_str(), handle_->child(to).c_str(),
                                MOVEFILE_REPLACE_EXISTING));
}

QByteArray SafeFolder::linkTarget(const QString& name) const {
    return isPlainName(name) ? linkTargetOf(handle_->child(name)) : QByteArray();
}

int SafeFolder::makeLink(const QString& name, const QByteArray& target) const {
    if (!isPlainName(name)) {
        return EINVAL;
    }
    const std::wstring link = handle_->child(name);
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
    const std::unique_ptr<void, decltype(&LocalFree)> owned(descriptor, &LocalFree);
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
