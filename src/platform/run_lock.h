#pragma once

#include "platform/system_handle.h"

#include <QString>

namespace pendra::platform {

// What a lock that never waits tells once it was tried.
class TriedLock {
public:
    bool isHeld() const { return handle_.isValid(); }
    // Another process holds the lock; false when it could not be taken for another reason.
    bool heldElsewhere() const { return heldElsewhere_; }
    // The German system error when the lock could not be taken though no other process holds it.
    const QString& error() const { return error_; }

protected:
    TriedLock() = default;

    SystemHandle handle_;
    bool heldElsewhere_ = false;
    QString error_;
};

// A lock that at most one process of the machine holds under a name, for the object's
// lifetime; taking it never waits. No file is left behind, the system frees it however the
// holder ends, and unlike FolderLock it cannot deadlock with a lock the same process holds
// (an abstract Unix socket bound to a name derived from `name`; a named mutex on Windows).
// Programs the holder starts do not inherit it.
class RunLock : public TriedLock {
public:
    explicit RunLock(const QString& name);
};

// A lock that at most one open of a file holds, whatever host the file is opened from: an
// open-file-description lock (a byte-range lock on Windows) on the file, created empty if
// missing, which network file systems carry to the server. The system frees it however the holder
// ends; taking it never waits.
class FileRunLock : public TriedLock {
public:
    explicit FileRunLock(const QString& path);
};

}  // namespace pendra::platform
