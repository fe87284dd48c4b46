#include "platform/process_start.h"

#include "platform/paths.h"
#include "platform/system_folders.h"
#include "platform/system_handle.h"
#include "platform/system_win.h"

#include <QDir>
#include <QFileInfo>

#include <aclapi.h>
#include <sddl.h>
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace pendra::platform {

namespace {

// The system, the administrators, the installer service that owns the system's own programs,
// and the user running this program.
bool isTrustedUser(PSID sid, const std::vector<char>& me) {
    constexpr auto kTrustedInstaller =
        L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
    if (IsWellKnownSid(sid, WinLocalSystemSid) != 0 ||
        IsWellKnownSid(sid, WinBuiltinAdministratorsSid) != 0 ||
        (!me.empty() && EqualSid(sid, const_cast<char*>(me.data())) != 0)) {
        return true;
    }
    PSID installer = nullptr;
    if (ConvertStringSidToSidW(kTrustedInstaller, &installer) == 0) {
        return false;
    }
    const LocalMemory kept(installer);
    return EqualSid(sid, installer) != 0;
}

// Whether an entry of the access list lets anyone but the trusted users change the file.
bool othersMayChange(const ACL* dacl, const std::vector<char>& me) {
    constexpr ACCESS_MASK kChanging =
        FILE_WRITE_DATA | FILE_APPEND_DATA | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (GetAce(const_cast<ACL*>(dacl), i, &ace) == 0) {
            return true;
        }
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
        if (allowed->Header.AceType != ACCESS_ALLOWED_ACE_TYPE ||
            (allowed->Mask & kChanging) == 0) {
            continue;
        }
        if (!isTrustedUser(const_cast<DWORD*>(&allowed->SidStart), me)) {
            return true;
        }
    }
    return false;
}

// A program argument as the C runtime splits the command line: quoted when it holds blanks or
// quotes, with the backslashes before a quote doubled.
QString quotedArgument(const QString& argument) {
    if (!argument.isEmpty() && !argument.contains(QLatin1Char(' ')) &&
        !argument.contains(QLatin1Char('\t')) && !argument.contains(QLatin1Char('"'))) {
        return argument;
    }
    QString text = QStringLiteral("\"");
    qsizetype backslashes = 0;
    for (const QChar c : argument) {
        if (c == QLatin1Char('\\')) {
            ++backslashes;
            continue;
        }
        const qsizetype doubled = c == QLatin1Char('"') ? backslashes * 2 + 1 : backslashes;
        text += QString(doubled, QLatin1Char('\\')) + c;
        backslashes = 0;
    }
    return text + QString(backslashes * 2, QLatin1Char('\\')) + QLatin1Char('"');
}

}  // namespace

QString runningProgramPath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    DWORD length = 0;
    while ((length = GetModuleFileNameW(nullptr, buffer.data(),
                                        static_cast<DWORD>(buffer.size()))) == buffer.size()) {
        buffer.resize(buffer.size() * 2);
    }
    return QDir::toNativeSeparators(
        QString::fromWCharArray(buffer.data(), static_cast<qsizetype>(length)));
}

// Filtered by hand: a name filter leaves Qt's regular-expression state in the calling thread,
// which the compiler's runtime frees wrongly when that thread ends.
QStringList runtimeLibraries() {
    QStringList libraries;
    for (const QString& name :
         QDir(QFileInfo(runningProgramPath()).absolutePath()).entryList(QDir::Files, QDir::Name)) {
        if (name.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive)) {
            libraries.append(name);
        }
    }
    return libraries;
}

// A regular file, not a link or other reparse point, owned by a trusted user (the system, the
// administrators, the installer service, or the user running this program), whose access
// list lets nobody else change it.
bool isTrustedProgram(const QString& path) {
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    const DWORD attributes = GetFileAttributesW(native.c_str());
    constexpr DWORD kNotPlain =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & kNotPlain) != 0) {
        return false;
    }
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(native.c_str(), SE_FILE_OBJECT,
                              OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                              nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    const LocalMemory kept(descriptor);
    const std::vector<char> me = userSidOf(GetCurrentProcess());
    // No access list at all lets everybody change the file.
    return owner != nullptr && isTrustedUser(owner, me) && dacl != nullptr &&
           !othersMayChange(dacl, me);
}

bool startDetached(const QString& program, const QStringList& arguments, qint64* processId) {
    const QString path = findProgram(program);
    if (path.isEmpty()) {
        return false;
    }
    const QString native = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    QString commandLine = quotedArgument(native);
    for (const QString& argument : arguments) {
        commandLine += QLatin1Char(' ') + quotedArgument(argument);
    }
    std::wstring line = commandLine.toStdWString();
    // Started in its own folder, not in whatever folder this program works in.
    const std::wstring folder =
        QDir::toNativeSeparators(QFileInfo(path).absolutePath()).toStdWString();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    // No handle is inherited, and without a console of its own the program's output goes
    // nowhere.
    if (CreateProcessW(native.toStdWString().c_str(), line.data(), nullptr, nullptr, FALSE,
                       DETACHED_PROCESS, nullptr, folder.c_str(), &startup, &started) == 0) {
        return false;
    }
    const SystemHandle thread = SystemHandle::adopt(started.hThread);
    const SystemHandle process = SystemHandle::adopt(started.hProcess);
    if (processId != nullptr) {
        *processId = started.dwProcessId;
    }
    return true;
}

// Handles are numbered in steps of four from the lowest free one. The walk ends behind the
// last open handle: when it has met as many as the system counts (Wine counts none) and a long
// run of numbers is unused. The standard handles stay inheritable: programs started with
// their output redirected need them.
void keepOpenFilesFromChildren() {
    DWORD count = 0;
    GetProcessHandleCount(GetCurrentProcess(), &count);
    const std::array<HANDLE, 3> standard = {GetStdHandle(STD_INPUT_HANDLE),
                                            GetStdHandle(STD_OUTPUT_HANDLE),
                                            GetStdHandle(STD_ERROR_HANDLE)};
    constexpr std::uintptr_t kStep = 4;
    constexpr std::uintptr_t kLastHandle = 1U << 24;
    constexpr DWORD kUnusedRun = 4096;
    DWORD seen = 0;
    DWORD unused = 0;
    for (std::uintptr_t value = kStep; value < kLastHandle; value += kStep) {
        const auto handle = reinterpret_cast<HANDLE>(value);
        DWORD flags = 0;
        if (GetHandleInformation(handle, &flags) == 0) {
            if (++unused > kUnusedRun && seen >= count) {
                break;
            }
            continue;
        }
        ++seen;
        unused = 0;
        if ((flags & HANDLE_FLAG_INHERIT) != 0 &&
            std::find(standard.begin(), standard.end(), handle) == standard.end()) {
            SetHandleInformation(handle, HANDLE_FLAG_INHERIT, 0);
        }
    }
}

TrustedStart startTrustedDetached(const QString& program, const QStringList& arguments,
                                  qint64* processId) {
    // A bare name is judged where the program search finds it, as on the other platforms.
    const QString path = findProgram(program);
    if (path.isEmpty()) {
        return TrustedStart::Failed;
    }
    if (!isTrustedProgram(path)) {
        return TrustedStart::Untrusted;
    }
    return startDetached(path, arguments, processId) ? TrustedStart::Started : TrustedStart::Failed;
}

}  // namespace pendra::platform
