#include "platform/environment.h"

namespace pendra::platform {

// Programs here read the search path when they start, so there is nobody to tell; the call
// marks where the change takes effect.
void announceEnvironmentChange() {}

}  // namespace pendra::platform
