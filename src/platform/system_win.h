#pragma once

// What the Windows implementation files share; only they include this header.

// windows.h first: the others build on its types.
#include <windows.h>

#include <memory>
#include <type_traits>
#include <vector>

namespace pendra::platform {

// Gives back what a system function handed out, with the function made for it. A kernel
// object's HANDLE is a SystemHandle; these are the other kinds.
template <auto release>
struct Releaser {
    template <typename Resource>
    void operator()(Resource* resource) const noexcept {
        release(resource);
    }
};
// Memory the system allocated for its answer (security descriptors, texts, security ids).
using LocalMemory = std::unique_ptr<void, Releaser<&LocalFree>>;
// A search of FindFirstFileW.
using FindHandle = std::unique_ptr<void, Releaser<&FindClose>>;
using OpenKey = std::unique_ptr<std::remove_pointer_t<HKEY>, Releaser<&RegCloseKey>>;

// The security id of the user the process runs as, its bytes a SID; empty when it cannot be
// read.
std::vector<char> userSidOf(HANDLE process);

}  // namespace pendra::platform
