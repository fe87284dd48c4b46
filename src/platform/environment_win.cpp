#include "platform/environment.h"

#include <windows.h>

namespace pendra::platform {

// Explorer and other running programs read the environment afresh when told. A program that
// does not answer is skipped after a while instead of blocking the setup.
void announceEnvironmentChange() {
    constexpr UINT kTimeoutMs = 5000;
    DWORD_PTR result = 0;
    SendMessageTimeoutA(HWND_BROADCAST, WM_WININICHANGE, 0, reinterpret_cast<LPARAM>("Environment"),
                        SMTO_ABORTIFHUNG, kTimeoutMs, &result);
}

}  // namespace pendra::platform
