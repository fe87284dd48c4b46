#pragma once

#include <QString>

#include <cstddef>
#include <vector>

namespace pendra::platform {

struct RunningProcess {
    qint64 id = 0;
    // The file name of the program the process runs: the first word of its command line,
    // without folder.
    QString programName;
    // The user the process runs as, comparable with currentUser() (a user id; on Windows a
    // digest of the user's security id, 0 when the process may not be asked).
    uint owner = 0;
    quint64 startedAt = 0;  // when it started, in the system's units, as processStartTime()
};

// When the process started, in a unit of the system (clock ticks since the system started; on
// Windows the creation time) that orders the starts of processes; 0 when it is gone.
quint64 processStartTime(qint64 id);

// The user this program runs as, in the terms of RunningProcess::owner.
uint currentUser();

// The processes of the machine in the order the system lists them, at most `limit`. Kernel
// threads and ended processes not yet reaped run no program and are left out.
std::vector<RunningProcess> runningProcesses(std::size_t limit);

}  // namespace pendra::platform
