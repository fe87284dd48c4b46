#pragma once

namespace pendra::test {

// The processor time this process has used so far, user and system, in microseconds.
long long processorMicroseconds();

}  // namespace pendra::test
