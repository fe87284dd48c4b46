/*
 * Starts programs on Linux detached from this process: plainly through QProcess, or, for a trusted
 * start, by executing the very file that was opened and checked. startTrustedDetached judges the
 * opened descriptor and its folder, then startFromFile forks a child that forks the grandchild
 * running the program and passes the grandchild's id back through a pipe.
 */
#include "platform/process_start.h"

#include "platform/paths.h"
#include "platform/safe_files.h"
#include "platform/system_folders.h"
#include "platform/system_handle.h"

#include <QFileInfo>
#include <QProcess>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <vector>

namespace pendra::platform {

QString runningProgramPath() {
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

QStringList runtimeLibraries() {
    return {};
}

bool isTrustedProgram(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 &&
           (info.st_uid == 0 || info.st_uid == ::geteuid()) &&
           (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool startDetached(const QString& program, const QStringList& arguments, qint64* processId) {
    const QString path = findProgram(program);
    if (path.isEmpty()) {
        return false;
    }
    QProcess process;
    process.setProgram(path);
    process.setArguments(arguments);
    process.setWorkingDirectory(QFileInfo(path).absolutePath());
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached(processId);
}

namespace {

// Unlike isTrustedProgram, this also requires a regular file that its owner may execute.
bool isTrustedFile(const struct stat& info) {
    return S_ISREG(info.st_mode) && (info.st_uid == 0 || info.st_uid == ::geteuid()) &&
           (info.st_mode & (S_IWGRP | S_IWOTH)) == 0 && (info.st_mode & S_IXUSR) != 0;
}

// The grandchild runs the program from the open file; the child only tells its id and ends,
// so that the program belongs to nobody here. Between fork and exec only calls that are safe
// there.
[[noreturn]] void runDetached(int program, int idPipe, char* const* argv) {
    const pid_t grandchild = ::fork();
    if (grandchild == 0) {
        const int nothing = ::open("/dev/null", O_RDWR);
        for (const int stream : {0, 1, 2}) {
            ::dup2(nothing, stream);
        }
        ::setsid();
        ::execveat(program, "", argv, environ, AT_EMPTY_PATH);
        ::_exit(127);
    }
    // The child exits 0 only when the fork succeeded and the whole id went into the pipe; the
    // parent checks that exit status before reading.
    const auto written = ::write(idPipe, &grandchild, sizeof grandchild);
    ::_exit(written == sizeof grandchild && grandchild > 0 ? 0 : 1);
}

qint64 startFromFile(int program, const QString& path, const QStringList& arguments) {
    // Arguments are converted and argv is built before the fork. argv[0] is the path as found, and
    // argv points into words, which must stay alive until the exec.
    std::vector<QByteArray> words = {QFile::encodeName(path)};
    for (const QString& argument : arguments) {
        words.push_back(argument.toLocal8Bit());
    }
    std::vector<char*> argv;
    for (QByteArray& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    std::array<int, 2> ids{};
    // Close-on-exec keeps the pipe's write end out of the program that the grandchild runs.
    if (::pipe2(ids.data(), O_CLOEXEC) != 0) {
        return 0;
    }
    const SystemHandle reading(ids[0]);
    const SystemHandle writing(ids[1]);
    const pid_t child = ::fork();
    if (child == 0) {
        runDetached(program, ids[1], argv.data());
    }
    pid_t grandchild = 0;
    int status = 0;
    // Waiting reaps the child, so the grandchild has no parent here. The pipe is read only after a
    // 0 exit, when the id is already written, so the read does not block.
    const bool told = child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
                      WEXITSTATUS(status) == 0 &&
                      ::read(ids[0], &grandchild, sizeof grandchild) == sizeof grandchild;
    return told ? grandchild : 0;
}

}  // namespace

TrustedStart startTrustedDetached(const QString& program, const QStringList& arguments,
                                  qint64* processId) {
    const QString path = findProgram(program);
    if (path.isEmpty()) {
        return TrustedStart::Failed;
    }
    // O_NOFOLLOW fails when the last part of the path is a link, and the checks use fstat on this
    // descriptor, so the file that is judged is the file that is executed.
    const SystemHandle file(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!file.isValid() || ::fstat(file.descriptor(), &info) != 0 || !isTrustedFile(info) ||
        !levelOthersMayChange(QFileInfo(path).absolutePath()).isEmpty()) {
        return TrustedStart::Untrusted;
    }
    const qint64 id = startFromFile(file.descriptor(), path, arguments);
    if (processId != nullptr) {
        *processId = id;
    }
    return id > 0 ? TrustedStart::Started : TrustedStart::Failed;
}

// Descriptors from 3 up are marked close-on-exec rather than closed, so this process keeps using
// them while started programs inherit only the standard streams.
void keepOpenFilesFromChildren() {
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
}

}  // namespace pendra::platform
