// The help line of the save and load screens: the text for the highlighted item (or none), in
// Shift-JIS; "" where the line stays empty.
#pragma once
#include <cstdint>
#include <string>

#include "screens/system/save_load_layout.h"

namespace save_load {

std::string HelpText(ScreenKind kind, int32_t highlighted, bool deleteMode, int32_t topRow);

}  // namespace save_load
