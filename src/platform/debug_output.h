// Text for a developer's debugger: written to standard error while a debugger is attached to the
// process, dropped otherwise, so a player's terminal never sees it.
#pragma once
#include <string_view>

namespace platform {

void OutputDebugText(std::string_view text);

}  // namespace platform
