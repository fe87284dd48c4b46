/*
 * Lists processes from /proc, where each numeric entry is one process. The program name is the
 * first NUL-separated word of its cmdline, the owner is the user owning its /proc folder, and the
 * start time is field 22 of its stat file. A process that ends during the walk leaves an empty
 * name and is skipped, or else leaves a zero owner or start.
 */
#include "platform/process_list.h"

#include "platform/system_posix.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace pendra::platform {

namespace {

// "123" passes, while "self" and an empty name do not.
bool isProcessId(const char* name) {
    if (*name == '\0') {
        return false;
    }
    for (const char* c = name; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') {
            return false;
        }
    }
    return true;
}

// Empty for a process without a command line: a kernel thread or one that has ended.
QString programName(const char* id) {
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(QLatin1String(id)));
    if (!cmdline.open(QIODevice::ReadOnly)) {
        return {};
    }
    // Only the first 4096 bytes are read, and "/usr/bin/python3\0x.py\0" gives "python3".
    const QByteArray words = cmdline.read(4096);
    const QByteArray program = words.left(words.indexOf('\0'));
    return QFile::decodeName(program.mid(program.lastIndexOf('/') + 1));
}

uint ownerOf(const char* id) {
    struct stat info {};
    // This is also 0 when the folder can no longer be read.
    return ::stat(QStringLiteral("/proc/%1").arg(QLatin1String(id)).toLatin1().constData(),
                  &info) == 0
               ? info.st_uid
               : 0;
}

// Field 22 of /proc/<id>/stat; the program name before it may hold blanks and parentheses.
quint64 startTimeOf(const QString& id) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(id));
    if (!stat.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QByteArray line = stat.readAll();
    // For "42 (a) b) S 1 ...", the last ')' plus two skips to "S", which is field 3, so field 22
    // sits at index 19; a shorter line gives 0.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    constexpr int kStartTimeAfterName = 19;
    return fields.size() > kStartTimeAfterName ? fields[kStartTimeAfterName].toULongLong() : 0;
}

}  // namespace

uint currentUser() {
    return ::geteuid();
}

quint64 processStartTime(qint64 id) {
    return startTimeOf(QString::number(id));
}

std::vector<RunningProcess> runningProcesses(std::size_t limit) {
    std::vector<RunningProcess> processes;
    const OpenDirectory proc(::opendir("/proc"));
    if (!proc) {
        return processes;
    }
    // A limit of 0 returns nothing; otherwise the walk stops at the limit or at the end of the
    // listing.
    while (processes.size() < limit) {
        const dirent* entry = ::readdir(proc.get());
        if (entry == nullptr) {
            break;
        }
        if (!isProcessId(entry->d_name)) {
            continue;
        }
        QString name = programName(entry->d_name);
        if (!name.isEmpty()) {
            processes.push_back({QByteArray(entry->d_name).toLongLong(), std::move(name),
                                 ownerOf(entry->d_name),
                                 startTimeOf(QLatin1String(entry->d_name))});
        }
    }
    return processes;
}

}  // namespace pendra::platform
