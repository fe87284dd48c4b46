/*
 * Implements the shared parts of ScopedEnv and Sandbox and the byte helpers; each failure to open
 * or write a file throws std::runtime_error naming the path.
 */
#include "support/sandbox.h"

#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace pendra::test {

// Keeps only the name pointer, so the name must outlive the object, as string literals do.
ScopedEnv::ScopedEnv(const char* name, const QString& value) : name_(name) {
    // An unset variable and an empty one differ: only a set one is saved, and the destructor
    // unsets the rest.
    if (qEnvironmentVariableIsSet(name)) {
        old_ = qgetenv(name);
    }
    qputenv(name, value.toLocal8Bit());
}

ScopedEnv::~ScopedEnv() {
    if (old_) {
        qputenv(name_, *old_);
    } else {
        qunsetenv(name_);
    }
}

QString Sandbox::path(const QString& relative) const {
    return platform::nativePath(relative.isEmpty() ? dir_.path() : dir_.filePath(relative));
}

void Sandbox::writeFile(const QString& relative, const QByteArray& contents) const {
    writeBytes(path(relative), contents);
}

QByteArray Sandbox::readFile(const QString& relative) const {
    return readBytes(path(relative));
}

QByteArray readBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot read " + path.toStdString());
    }
    return file.readAll();
}

void writeBytes(const QString& path, const QByteArray& contents) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(contents) != contents.size()) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
}

}  // namespace pendra::test
