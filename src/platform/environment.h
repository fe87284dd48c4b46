#pragma once

namespace pendra::platform {

// Tells running programs that the system environment (the search path) changed.
void announceEnvironmentChange();

}  // namespace pendra::platform
