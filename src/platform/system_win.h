#pragma once

// What the Windows implementation files share; only they include this header.

// windows.h first: the others build on its types.
#include <windows.h>

#include <QString>

#include <memory>
#include <string>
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

// The name of a kernel object of the session (a mutex): the prefix and a digest of the text,
// so that any text, however long and with whatever backslashes, makes a valid name.
std::wstring kernelObjectName(const QString& prefix, const QString& text);

}  // namespace pendra::platform
