#include "setup/installation/installer_runner.h"

#include "platform/paths.h"
#include "platform/process_list.h"
#include "platform/process_wait.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace pendra::setup {

namespace {

constexpr std::chrono::milliseconds kLookupPause{100};
constexpr std::chrono::seconds kLookupLimit{60};

int timeoutOf(const std::optional<std::chrono::milliseconds>& limit) {
    return limit ? static_cast<int>(limit->count()) : -1;
}

// A process gone between the lookup and the wait has ended, which is what we wait for.
int awaitProcess(qint64 id, const std::optional<std::chrono::milliseconds>& limit) {
    switch (platform::waitForProcessEnd(id, limit)) {
        case platform::ProcessEnd::Ended:
            return kInstallerEnded;
        case platform::ProcessEnd::TimedOut:
            return kWaitTimedOut;
        case platform::ProcessEnd::NotOpened:
            break;
    }
    return kAwaitedNotOpened;
}

// A process of the awaited name that this program's own user started after the installer:
// one of someone else's, or an older one, is not what the installer handed over to.
qint64 findHandOver(const QString& name, quint64 installerStart) {
    constexpr std::size_t kTaskTableSize = 256;
    const uint me = platform::currentUser();
    for (const auto& process : platform::runningProcesses(kTaskTableSize)) {
        if (process.programName.compare(name, Qt::CaseInsensitive) == 0 && process.owner == me &&
            process.startedAt >= installerStart) {
            return process.id;
        }
    }
    return -1;
}

}  // namespace

int RunInstaller(const RunnerParameter& parameter) {
    QProcess installer;
    installer.setProgram(parameter.program);
    // In its own folder, whatever folder the setup was started from.
    installer.setWorkingDirectory(QFileInfo(parameter.program).absolutePath());
    installer.setStandardOutputFile(QProcess::nullDevice());
    installer.setStandardErrorFile(QProcess::nullDevice());
    installer.start();
    if (!installer.waitForStarted(-1)) {
        return kInstallerNotStarted;
    }
    const quint64 started = platform::processStartTime(installer.processId());
    if (!installer.waitForFinished(timeoutOf(parameter.limit))) {
        return kWaitTimedOut;
    }
    const bool ended = installer.exitStatus() == QProcess::NormalExit;
    if (ended && installer.exitCode() == 0) {
        return kInstallerEnded;
    }
    if (!ended || installer.exitCode() != kHandedOverExitCode ||
        parameter.awaitedProcess.isEmpty()) {
        return kInstallerFailed;
    }
    // A hand-over whose program never appears ends the lookup after a while, as a wait at its
    // limit, instead of keeping the page waiting for ever.
    const QDeadlineTimer deadline(
        parameter.limit ? std::min<std::chrono::milliseconds>(*parameter.limit, kLookupLimit)
                        : kLookupLimit);
    qint64 awaited = -1;
    while ((awaited = findHandOver(parameter.awaitedProcess, started)) < 0) {
        if (deadline.hasExpired()) {
            return kWaitTimedOut;
        }
        std::this_thread::sleep_for(kLookupPause);
    }
    return awaitProcess(awaited, parameter.limit);
}

struct InstallerRun::Shared {
    mutable std::mutex mutex;
    mutable std::condition_variable done;
    std::optional<int> result;
};

InstallerRun::InstallerRun(RunnerParameter parameter) : shared_(std::make_shared<Shared>()) {
    try {
        std::thread([shared = shared_, parameter = std::move(parameter)] {
            const int result = RunInstaller(parameter);
            const std::lock_guard lock(shared->mutex);
            shared->result = result;
            shared->done.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        shared_.reset();
    }
}

InstallerRun::~InstallerRun() = default;

std::optional<int> InstallerRun::result() const {
    if (!shared_) {
        return kInstallerNotStarted;
    }
    const std::lock_guard lock(shared_->mutex);
    return shared_->result;
}

int InstallerRun::waitForResult() const {
    if (!shared_) {
        return kInstallerNotStarted;
    }
    std::unique_lock lock(shared_->mutex);
    shared_->done.wait(lock, [this] { return shared_->result.has_value(); });
    return *shared_->result;
}

bool waitForProcess(qint64 id, const std::optional<std::chrono::milliseconds>& limit) {
    return awaitProcess(id, limit) != kWaitTimedOut;
}

void RemoveInstallerCopies(const QString& folder, const QString& component) {
    for (const QString& name : {QStringLiteral("Setup.lst"), QStringLiteral("setup.exe"),
                                component + QStringLiteral(".CAB")}) {
        QFile::remove(platform::joinPath(folder, name));
    }
}

}  // namespace pendra::setup
