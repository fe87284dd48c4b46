/*
 * Takes a run lock on Windows in one of two ways. RunLock creates a named mutex, and FileRunLock
 * opens or creates a file and takes an exclusive lock over all of it without waiting. Either keeps
 * its handle only on success; otherwise it sets heldElsewhere_ or an error text.
 */
#include "platform/run_lock.h"

#include "platform/system_error_text.h"
#include "platform/system_win.h"

#include <QDir>

namespace pendra::platform {

namespace {

QString lastSystemError() {
    return germanSystemError(qt_error_string(static_cast<int>(GetLastError())));
}

}  // namespace

// The mutex is never waited for: its existence is the lock, and it exists as long as a
// process keeps a handle of it open.
RunLock::RunLock(const QString& name) {
    SystemHandle mutex = SystemHandle::adopt(CreateMutexW(
        nullptr, FALSE, kernelObjectName(QStringLiteral("pendra-run-lock-"), name).c_str()));
    if (!mutex.isValid()) {
        error_ = lastSystemError();
        return;
    }
    // CreateMutexW gives a valid handle even when the name exists, so only the last error tells
    // whether another process made it first.
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        heldElsewhere_ = true;
        return;
    }
    handle_ = std::move(mutex);
}

FileRunLock::FileRunLock(const QString& path) {
    SystemHandle file = SystemHandle::adopt(CreateFileW(
        QDir::toNativeSeparators(path).toStdWString().c_str(), GENERIC_READ | GENERIC_WRITE,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
        FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.isValid()) {
        error_ = lastSystemError();
        return;
    }
    OVERLAPPED whole{};
    // Length MAXDWORD:MAXDWORD from offset 0 covers any byte the file could have, so two locks on
    // the same path always collide.
    if (LockFileEx(file.pointer(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                   MAXDWORD, &whole) == 0) {
        const DWORD error = GetLastError();
        // ERROR_IO_PENDING also counts as held elsewhere, not as an error.
        heldElsewhere_ = error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING;
        if (!heldElsewhere_) {
            error_ = germanSystemError(qt_error_string(static_cast<int>(error)));
        }
        return;
    }
    handle_ = std::move(file);
}

}  // namespace pendra::platform
