#pragma once

#include <QtGlobal>

#include <chrono>
#include <optional>

namespace pendra::platform {

enum class ProcessEnd { Ended, TimedOut, NotOpened };

// Waits for a process that need not be a child of ours to end, up to the limit if one is given.
// A process that is gone already has ended; NotOpened when the system would not let us wait.
ProcessEnd waitForProcessEnd(qint64 id, const std::optional<std::chrono::milliseconds>& limit);

}  // namespace pendra::platform
