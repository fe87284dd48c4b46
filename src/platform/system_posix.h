#pragma once

// What the POSIX implementation files share; only they include this header.

#include <dirent.h>

#include <memory>

namespace pendra::platform {

struct DirectoryCloser {
    void operator()(DIR* directory) const noexcept { ::closedir(directory); }
};
// An open directory listing; a descriptor alone is a SystemHandle.
using OpenDirectory = std::unique_ptr<DIR, DirectoryCloser>;

}  // namespace pendra::platform
