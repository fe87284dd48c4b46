/*
 * Takes the run locks without waiting. RunLock binds a socket in the Linux abstract Unix
 * namespace, and FileRunLock sets an open-file-description write lock on the whole file. Each
 * keeps the descriptor in handle_ only on success; otherwise it sets heldElsewhere_ or error_.
 */
#include "platform/run_lock.h"

#include "platform/system_error_text.h"

#include <QCryptographicHash>

#include <QFile>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <cerrno>
#include <cstddef>
#include <cstring>

namespace pendra::platform {

namespace {

// A leading NUL puts the address into the abstract namespace. The name is hashed so that any
// text, however long, fits the address.
sockaddr_un abstractAddress(const QString& name, socklen_t* length) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray text =
        "pendra-run-lock/" +
        QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex();
    // sun_path[0] stays zero from the value-initialisation, so the name starts at index 1. The
    // name is a fixed prefix and 64 hex digits, which fits sun_path, and the length counts that
    // leading NUL but no terminator.
    std::memcpy(address.sun_path + 1, text.constData(), static_cast<std::size_t>(text.size()));
    *length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + text.size());
    return address;
}

QString lastSystemError() {
    return germanSystemError(QString::fromLocal8Bit(std::strerror(errno)));
}

}  // namespace

RunLock::RunLock(const QString& name) {
    SystemHandle socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.isValid()) {
        error_ = lastSystemError();
        return;
    }
    socklen_t length = 0;
    const sockaddr_un address = abstractAddress(name, &length);
    if (::bind(socket.descriptor(), reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        // EADDRINUSE means another socket already holds the name; any other failure keeps its
        // system text.
        heldElsewhere_ = errno == EADDRINUSE;
        if (!heldElsewhere_) {
            error_ = lastSystemError();
        }
        return;
    }
    handle_ = std::move(socket);
}

FileRunLock::FileRunLock(const QString& path) {
    SystemHandle file(
        ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
    if (!file.isValid()) {
        error_ = lastSystemError();
        return;
    }
    // A zeroed range starts at offset 0 with length 0, which covers the whole file however it
    // grows.
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    // F_OFD_SETLK does not wait; EAGAIN or EACCES means a conflicting lock is held, including one
    // from another open in this process.
    if (::fcntl(file.descriptor(), F_OFD_SETLK, &range) != 0) {
        heldElsewhere_ = errno == EAGAIN || errno == EACCES;
        if (!heldElsewhere_) {
            error_ = lastSystemError();
        }
        return;
    }
    // The open descriptor is the lock, held for as long as handle_ keeps it.
    handle_ = std::move(file);
}

}  // namespace pendra::platform
