/*
 * Adds user and system time from GetProcessTimes; FILETIME counts 100-nanosecond units, so each
 * 64-bit value is divided by 10.
 */
#include "support/processor_time.h"

#include <windows.h>

namespace pendra::test {

long long processorMicroseconds() {
    FILETIME created{}, ended{}, system{}, user{};
    ::GetProcessTimes(::GetCurrentProcess(), &created, &ended, &system, &user);
    const auto micros = [](const FILETIME& t) {
        return ((static_cast<long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10;
    };
    return micros(user) + micros(system);
}

}  // namespace pendra::test
