#include "platform/process_list.h"

#include "platform/system_handle.h"
#include "platform/system_win.h"

#include <QHash>

#include <tlhelp32.h>
#include <limits>
#include <vector>

namespace pendra::platform {

namespace {

constexpr uint kUnknownOwner = 0;
constexpr uint kNoUser = std::numeric_limits<uint>::max();

// A digest of the security id of the user a process token belongs to: never kUnknownOwner
// nor kNoUser, so that neither matches a user.
uint ownerOfToken(HANDLE process) {
    const std::vector<char> sid = userSidOf(process);
    if (sid.empty()) {
        return kUnknownOwner;
    }
    const QByteArray bytes(sid.data(), static_cast<qsizetype>(sid.size()));
    const uint digest = static_cast<uint>(qHash(bytes, 0));
    return digest == kUnknownOwner || digest == kNoUser ? 1 : digest;
}

quint64 startOf(HANDLE process) {
    FILETIME created{};
    FILETIME ended{};
    FILETIME kernel{};
    FILETIME user{};
    if (GetProcessTimes(process, &created, &ended, &kernel, &user) == 0) {
        return 0;
    }
    return (static_cast<quint64>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

SystemHandle openForQuery(qint64 id) {
    return SystemHandle::adopt(
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id)));
}

QString programName(const wchar_t* exeFile) {
    const QString path = QString::fromWCharArray(exeFile);
    return path.mid(path.lastIndexOf(QLatin1Char('\\')) + 1);
}

}  // namespace

uint currentUser() {
    const uint owner = ownerOfToken(GetCurrentProcess());
    return owner == kUnknownOwner ? kNoUser : owner;
}

// An ended process stays known to the system while someone holds a handle of it.
quint64 processStartTime(qint64 id) {
    const SystemHandle process = openForQuery(id);
    DWORD exitCode = 0;
    return process.isValid() && GetExitCodeProcess(process.pointer(), &exitCode) != 0 &&
                   exitCode == STILL_ACTIVE
               ? startOf(process.pointer())
               : 0;
}

// Processes of other users may not be asked for their owner and start: they keep 0 for both.
std::vector<RunningProcess> runningProcesses(std::size_t limit) {
    std::vector<RunningProcess> processes;
    const SystemHandle snapshot =
        SystemHandle::adopt(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.isValid()) {
        return processes;
    }
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.pointer(), &entry);
         more != 0 && processes.size() < limit; more = Process32NextW(snapshot.pointer(), &entry)) {
        QString name = programName(entry.szExeFile);
        if (name.isEmpty()) {
            continue;
        }
        const SystemHandle process = openForQuery(entry.th32ProcessID);
        processes.push_back({entry.th32ProcessID, std::move(name),
                             process.isValid() ? ownerOfToken(process.pointer()) : kUnknownOwner,
                             process.isValid() ? startOf(process.pointer()) : 0});
    }
    return processes;
}

}  // namespace pendra::platform
