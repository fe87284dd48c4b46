/*
 * Adds user and system time from getrusage, converting each timeval's seconds and microseconds to
 * microseconds.
 */
#include "support/processor_time.h"

#include <sys/resource.h>

namespace pendra::test {

long long processorMicroseconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto micros = [](const timeval& t) { return t.tv_sec * 1000000LL + t.tv_usec; };
    return micros(usage.ru_utime) + micros(usage.ru_stime);
}

}  // namespace pendra::test
