// What the message box drawn inside the game's window shows in each frame: its text, broken into
// lines that fit the dialog (a long path has no spaces and would otherwise run past its right
// edge, where it is cut), then its buttons. Apart from the dialog host, so that it can be tested
// with a dialog of the test's own.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "platform/dialog_ui.h"

namespace platform {

// One frame of the box; the answer the player gave in it, if any.
std::optional<int> DescribeMessageBox(DialogUi& ui, const std::string& text, uint32_t flags);

}  // namespace platform
