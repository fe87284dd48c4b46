/*
 * Makes the sandbox's own system root with a Windows folder inside it and points
 * PENDRA_SYSTEM_ROOT there while the sandbox lives.
 */
#include "support/sandbox.h"

#include <QDir>

#include <stdexcept>

namespace pendra::test {

Sandbox::Sandbox() {
    if (!dir_.isValid()) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    QDir().mkpath(windowsFolder());
    root_.emplace("PENDRA_SYSTEM_ROOT", systemRoot());
}

Sandbox::~Sandbox() = default;

QString Sandbox::windowsFolder() const {
    return path(QStringLiteral("system/Windows"));
}

}  // namespace pendra::test
